// The race under a player's fingers: a touch screen's touches press and let go of the touch
// controls, show and hide "Close" and press it, all as the Touch source of the race's
// controls. A mouse click keeps the handset's way (mousePressEvent): it only shows or hides
// "Close", and the controls are never shown for it.
#include "race/glwidget.h"

#include "overlay/touchlayout.h"

#include <QPainter>
#include <QPainterPath>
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

namespace {

// An arrow pointing up, down, left or right in the middle of a control's place.
QPainterPath arrow(const QRectF &place, double dx, double dy)
{
    const QPointF c = place.center();
    const double r = place.width() * 0.28;
    const QPointF tip(c.x() + dx * r, c.y() + dy * r);
    const QPointF side(-dy * r * 0.9, dx * r * 0.9);
    const QPointF back(c.x() - dx * r * 0.7, c.y() - dy * r * 0.7);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    return path;
}

} // namespace

// Half-transparent over the race, a held control lighter than the others, so the road
// shows through and the thumb sees what it holds.
void GLWidget::drawTouchControls(QPainter &painter)
{
    if (!touchControlsShown)
        return;
    const TouchLayout layout = touchLayout(size(), controls.steering() == Steering::Keys);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PlacedControl &placed : placedControls(layout)) {
        if (placed.place.isEmpty())
            continue;
        const bool held = controls.heldBy(ControlSource::Touch, placed.control);
        painter.setPen(QPen(QColor(0, 0, 0, 110), 2));
        painter.setBrush(QColor(255, 255, 255, held ? 150 : 80));
        painter.drawRoundedRect(placed.place, 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        switch (placed.control) {
        case Control::Forward: painter.drawPath(arrow(placed.place, 0, -1)); break;
        case Control::Back: painter.drawPath(arrow(placed.place, 0, 1)); break;
        case Control::SteerLeft: painter.drawPath(arrow(placed.place, -1, 0)); break;
        case Control::SteerRight: painter.drawPath(arrow(placed.place, 1, 0)); break;
        default:
            painter.setPen(QColor(0, 0, 0, 160));
            painter.drawText(placed.place, Qt::AlignCenter,
                             placed.control == Control::Reset ? QStringLiteral("r") : QStringLiteral("u"));
            break;
        }
    }
    painter.restore();
}
