#ifndef SLIDERVALUETIP_H
#define SLIDERVALUETIP_H

#include <QObject>
#include <QString>

class QSlider;

// While a slider of the settings screen moves, its value shows in a tip beside the handle,
// so a player tuning "Mass" sees the number it will give. The form itself is unchanged.
class SliderValueTip : public QObject
{
    Q_OBJECT

public:
    explicit SliderValueTip(QSlider *slider);

    // The tip's text for a slider position: the whole number the race will get.
    static QString text(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void show(int value);
    void showCurrent();
    void showWhileHeld();

private:
    QSlider *slider;
};

#endif
