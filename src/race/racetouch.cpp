/*
 * Turns a touch event into the actions a race carries out. Each finger's position is resolved to a
 * target, and the finger tracker compares that with what the finger held before, appending to the
 * pending list that actions() exposes until the next take or cancel.
 */
#include "race/racetouch.h"

#include "overlay/touchlayout.h"

#include <QTouchEvent>

bool RaceTouch::take(const QTouchEvent &event, QSizeF viewSize, bool keysSteer, const QRect &closeArea,
                     const QRectF &goOnArea)
{
    // Cleared before the device check, so a refused touchpad event leaves no earlier actions to be
    // taken twice.
    pending.clear();
    if (!event.device() || event.device()->type() != QTouchDevice::TouchScreen)
        return false;
    shown = true;
    const TouchLayout layout = touchLayout(viewSize, keysSteer);
    for (const QTouchEvent::TouchPoint &point : event.touchPoints()) {
        TouchTarget target;
        // The first match wins: "Close", then the go-on area, then the controls beneath. A finger
        // on none of them keeps the default target.
        if (closeArea.contains(point.pos().toPoint()))
            target.kind = TouchTarget::OnClose;
        else if (goOnArea.contains(point.pos()))
            target = {TouchTarget::OnControl, Control::Pause};
        else if (const std::optional<Control> control = touchedControl(layout, point.pos()))
            target = {TouchTarget::OnControl, *control};
        switch (point.state()) {
        case Qt::TouchPointPressed: fingers.down(point.id(), target, pending); break;
        case Qt::TouchPointMoved: fingers.moved(point.id(), target, pending); break;
        case Qt::TouchPointReleased: fingers.up(point.id(), target, pending); break;
        default: break;
        }
    }
    return true;
}

void RaceTouch::cancel()
{
    pending.clear();
    fingers.cancel(pending);
}
