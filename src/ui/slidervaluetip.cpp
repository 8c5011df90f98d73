#include "ui/slidervaluetip.h"

#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

SliderValueTip::SliderValueTip(QSlider *slider) : QObject(slider), slider(slider)
{
    // Only while the player moves it: "Defaults" setting every slider shows nothing.
    connect(slider, SIGNAL(sliderMoved(int)), this, SLOT(show(int)));
    connect(slider, SIGNAL(sliderPressed()), this, SLOT(showCurrent()));
    slider->installEventFilter(this);
}

bool SliderValueTip::eventFilter(QObject *watched, QEvent *event)
{
    // A screen is made active a moment after it shows, and Qt closes every tip when the active
    // window changes: a slider pressed in that moment would hide its value until it moves.
    // The activation reaches each widget of the screen in turn, so the tip comes back once all
    // of them have had it.
    if (watched == slider && event->type() == QEvent::WindowActivate && slider->isSliderDown())
        QMetaObject::invokeMethod(this, "showWhileHeld", Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

QString SliderValueTip::text(int value)
{
    return QString::number(value);
}

void SliderValueTip::showCurrent()
{
    show(slider->sliderPosition());
}

void SliderValueTip::showWhileHeld()
{
    if (slider->isSliderDown())
        showCurrent();
}

void SliderValueTip::show(int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    // Above the handle, where the finger or the pointer does not cover it.
    const QPoint at = slider->mapToGlobal(QPoint(handle.center().x(), handle.top()));
    QToolTip::showText(at, text(value), slider, handle);
}
