#pragma once

// The race's touch screen: its fingers followed on the touch controls and the "Close"
// button, and what each touch asks of the race. The race carries the actions out; this keeps
// only what the fingers hold and whether the controls are shown yet.
#include "controls/touchfingers.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QTouchEvent;

class RaceTouch
{
public:
    // A touch screen's touch on a view of `viewSize`, with steering zones where the keys
    // steer and the visible "Close" button at `closeArea` (empty while it is hidden), which
    // lies over the controls: true, with its actions. A touch on `goOnArea` (a paused race's
    // screen; empty while racing) presses Pause. A touchpad's touches move the pointer, not
    // the truck: false, and no actions.
    bool take(const QTouchEvent &event, QSizeF viewSize, bool keysSteer, const QRect &closeArea,
              const QRectF &goOnArea = QRectF());
    // The system took the touch away: every finger lets go.
    void cancel();

    // What the last touch or cancel asks, in the order the race is to take it.
    const std::vector<TouchAction> &actions() const { return pending; }
    // From a touch screen's first finger on, the race draws its controls.
    bool controlsShown() const { return shown; }

private:
    TouchFingers fingers;
    std::vector<TouchAction> pending;  // kept between touches, so a touch allocates nothing
    bool shown = false;
};
