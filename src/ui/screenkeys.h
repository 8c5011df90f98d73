#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// The desktop's keys on a menu screen: Return or Enter presses the focused button (or ticks
// the focused box) as Space does, and Escape presses the screen's way back, when it has one.
// The keys reach it once the focused widget has passed them on, so a slider keeps its own.
class ScreenKeys : public QObject
{
public:
    // Lives as long as `screen`; `escapeButton` may be null for a screen Escape leaves alone.
    ScreenKeys(QWidget *screen, QAbstractButton *escapeButton);

    // The keys of a menu screen; null for a window that has none, as a race's has not.
    static const ScreenKeys *of(const QWidget *screen);
    // The button Escape presses, or null.
    QAbstractButton *wayBack() const { return escapeButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *screen;
    QAbstractButton *escapeButton;
};
