#include "windows/fullscreenkey.h"

#include "windows/stackedwindow.h"

#include <QEvent>
#include <QKeyEvent>

bool FullScreenKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const QKeyEvent *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_F11)
        return QObject::eventFilter(watched, event);
    // Held down, the key switches once.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        setStackedWindowsWindowed(!stackedWindowsWindowed());
        reshowStackedWindows();
    }
    return true;
}
