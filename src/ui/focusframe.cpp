#include "ui/focusframe.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

FocusFrame *FocusFrame::of(QWidget *screen, bool make)
{
    FocusFrame *frame = screen->findChild<FocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
    return frame || !make ? frame : new FocusFrame(screen);
}

FocusFrame::FocusFrame(QWidget *screen) : QWidget(screen)
{
    setObjectName(QStringLiteral("focusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The focus moved by the keys, a click or the screen itself takes the ring along.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isVisible() && now && now != this && now->window() == parentWidget())
            ring(now);
    });
}

void FocusFrame::ring(QWidget *widget)
{
    if (target != widget) {
        if (target)
            target->removeEventFilter(this);
        target = widget;
        if (target)
            target->installEventFilter(this);
    }
    place();
}

void FocusFrame::place()
{
    QWidget *screen = parentWidget();
    if (!target || !target->isVisibleTo(screen)) {
        hide();
        return;
    }
    const QRect around(target->mapTo(screen, QPoint(0, 0)), target->size());
    setGeometry(around.adjusted(-outside, -outside, outside, outside));
    raise();
    show();
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == target) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent *)
{
    // A dark band from the ring's outer edge to `inside` within the widget, and the bright one
    // over it less a pixel each side.
    const qreal band = outside + inside;
    const QRectF middle = QRectF(rect()).adjusted(band / 2, band / 2, -band / 2, -band / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 200), band, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(middle);
    painter.setPen(QPen(QColor(255, 208, 0), band - 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(middle);
}
