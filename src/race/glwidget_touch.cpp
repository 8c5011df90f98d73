// The race under a player's fingers: a touch screen's touches press and let go of the touch
// controls, show and hide "Close" and press it, all as the Touch source of the race's
// controls. A mouse click keeps the handset's way (mousePressEvent): it only shows or hides
// "Close", and the controls are never shown for it.
#include "race/glwidget.h"

#include "overlay/pausescreen.h"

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
        touch.cancel();
        takeTouchActions();
        releaseControls(ControlSource::Touch);
        return true;
    // The player has turned to another window, or the race's window is hidden or minimised:
    // the race waits for them.
    case QEvent::WindowActivate:
        pause->focusTaken();
        return QGLWidget::event(event);
    case QEvent::WindowDeactivate:
        if (pause->focusWasHad())
            pauseForFocus();
        return QGLWidget::event(event);
    case QEvent::Hide:
        pauseForFocus();
        return QGLWidget::event(event);
    default:
        return QGLWidget::event(event);
    }
}

void GLWidget::takeTouch(QTouchEvent *event)
{
    const bool controlsWereShown = touch.controlsShown();
    // "Close" lies over the controls while it is shown.
    const QRect closeArea = closeButton->isVisible() ? closeButton->geometry() : QRect();
    // A paused race goes on for a touch on its pause screen.
    const QRectF goOnArea = pause->paused() ? pausePanel(QSizeF(size())) : QRectF();
    if (!touch.take(*event, size(), controls.keysSteer(), closeArea, goOnArea)) {
        event->ignore();
        return;
    }
    event->accept();
    if (!controlsWereShown)
        update();
    takeTouchActions();
}

void GLWidget::takeTouchActions()
{
    bool closePressed = false;
    for (const TouchAction &action : touch.actions()) {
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
    // Last: it ends the race.
    if (closePressed)
        closeButton->click();
}
