// The race under a player's fingers: a touch screen's touches press and let go of the touch
// controls, show and hide "Close" and press it, all as the Touch source of the race's
// controls. A mouse click keeps the handset's way (mousePressEvent): it only shows or hides
// "Close", and the controls are never shown for it.
#include "race/glwidget.h"

#include "overlay/touchlayout.h"

#include <QPushButton>
#include <QTouchEvent>

bool GLWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        takeTouch(static_cast<QTouchEvent *>(event));
        return event->isAccepted();
    case QEvent::TouchCancel:
        touchFingers.cancel(touchActions);
        takeTouchActions();
        releaseControls(ControlSource::Touch);
        return true;
    default:
        return QGLWidget::event(event);
    }
}

void GLWidget::takeTouch(QTouchEvent *event)
{
    // A touchpad's fingers move the pointer; they are not on the race.
    if (!event->device() || event->device()->type() != QTouchDevice::TouchScreen) {
        event->ignore();
        return;
    }
    event->accept();
    if (!touchControlsShown) {
        touchControlsShown = true;
        update();
    }
    const TouchLayout layout = touchLayout(size(), controls.steering() == Steering::Keys);
    for (const QTouchEvent::TouchPoint &point : event->touchPoints()) {
        TouchTarget target;
        // "Close" lies over the controls while it is shown.
        if (closeButton->isVisible() && closeButton->geometry().contains(point.pos().toPoint()))
            target.kind = TouchTarget::OnClose;
        else if (const std::optional<Control> control = touchedControl(layout, point.pos()))
            target = {TouchTarget::OnControl, *control};
        switch (point.state()) {
        case Qt::TouchPointPressed: touchFingers.down(point.id(), target, touchActions); break;
        case Qt::TouchPointMoved: touchFingers.moved(point.id(), target, touchActions); break;
        case Qt::TouchPointReleased: touchFingers.up(point.id(), target, touchActions); break;
        default: break;
        }
    }
    takeTouchActions();
}

void GLWidget::takeTouchActions()
{
    bool closePressed = false;
    for (const TouchAction &action : touchActions) {
        switch (action.kind) {
        case TouchAction::Press: pressControl(ControlSource::Touch, action.control); break;
        case TouchAction::Release: releaseControl(ControlSource::Touch, action.control); break;
        case TouchAction::ToggleClose:
            closeShown = !closeShown;
            closeButton->setVisible(closeShown);
            break;
        case TouchAction::PressClose: closePressed = true; break;
        }
    }
    touchActions.clear();
    // Last: it ends the race.
    if (closePressed)
        closeButton->click();
}
