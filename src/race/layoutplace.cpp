/*
 * Answers a resize or move reported by the display by queuing one fresh pass of the parent's
 * layout, however many reports come before it runs.
 */
#include "race/layoutplace.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWidget>

LayoutPlace::LayoutPlace(QWidget *widget)
    : QObject(widget), widget(widget)
{
    widget->installEventFilter(this);
}

bool LayoutPlace::eventFilter(QObject *watched, QEvent *event)
{
    // The layout's own placing sends events that are not spontaneous, so it can't set off another
    // pass.
    const bool fromDisplay = (event->type() == QEvent::Resize || event->type() == QEvent::Move)
                             && event->spontaneous();
    if (watched == widget && fromDisplay && !placing) {
        // After the event: the layout must not move the widget from inside its own resize.
        placing = true;
        QTimer::singleShot(0, this, [this] { placeAgain(); });
    }
    return QObject::eventFilter(watched, event);
}

void LayoutPlace::placeAgain()
{
    placing = false;
    QWidget *parent = widget->parentWidget();
    QLayout *layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return;
    // Without this, activate() would find the layout already done and move nothing.
    layout->invalidate();
    layout->activate();
}
