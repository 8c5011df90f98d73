#include "ui/sliderfields.h"

#include "ui_settingswidget.h"

#include <cmath>
#include <limits>

const SliderField sliderFields[15] = {
    {&Ui_settingsWidget::sMass, &CarSettings::chassisMass},
    {&Ui_settingsWidget::sEngine, &CarSettings::enginePower},
    {&Ui_settingsWidget::sBreak, &CarSettings::brakePower},
    {&Ui_settingsWidget::sMassPos, &CarSettings::massPosition},
    {&Ui_settingsWidget::sRollInf, &CarSettings::rollInfluence},
    {&Ui_settingsWidget::sFrictionF, &CarSettings::frictionFront},
    {&Ui_settingsWidget::sSusStiffF, &CarSettings::suspensionStiffnessFront},
    {&Ui_settingsWidget::sSusDampF, &CarSettings::suspensionDampingFront},
    {&Ui_settingsWidget::sSusLengthF, &CarSettings::suspensionRestLengthFront},
    {&Ui_settingsWidget::sSusCompF, &CarSettings::suspensionCompressionFront},
    {&Ui_settingsWidget::sFrictionR, &CarSettings::frictionRear},
    {&Ui_settingsWidget::sSusStiffR, &CarSettings::suspensionStiffnessRear},
    {&Ui_settingsWidget::sSusDampR, &CarSettings::suspensionDampingRear},
    {&Ui_settingsWidget::sSusLengthR, &CarSettings::suspensionRestLengthRear},
    {&Ui_settingsWidget::sSusCompR, &CarSettings::suspensionCompressionRear},
};

int sliderPosition(float value)
{
    const double whole = std::trunc(double(value));
    if (std::isnan(whole))
        return 0;
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(whole);
}

void loadSliders(Ui_settingsWidget &form, const CarSettings &settings)
{
    for (const SliderField &entry : sliderFields)
        (form.*entry.slider)->setValue(sliderPosition(settings.*entry.field));
}

void storeSliders(const Ui_settingsWidget &form, CarSettings &settings)
{
    for (const SliderField &entry : sliderFields)
        settings.*entry.field = float((form.*entry.slider)->value());
}
