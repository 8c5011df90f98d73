#ifndef SLIDERFIELDS_H
#define SLIDERFIELDS_H

#include "world/carsettings.h"

class QSlider;
class Ui_settingsWidget;

// Which slider of the settings screen edits which tuning field, in the order the screen
// loads and stores them.
struct SliderField
{
    QSlider *Ui_settingsWidget::*slider;
    float CarSettings::*field;
};

extern const SliderField sliderFields[15];

// A field's slider position: the value truncated toward zero (2.3 gives 2, 0.4 gives 0),
// held to the range of int; the slider then clamps it to its own range.
int sliderPosition(float value);

// Sets every slider from its field.
void loadSliders(Ui_settingsWidget &form, const CarSettings &settings);

// Writes every slider's whole-number position into its field.
void storeSliders(const Ui_settingsWidget &form, CarSettings &settings);

#endif
