#include "ui/screenkeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

ScreenKeys::ScreenKeys(QWidget *screen, QAbstractButton *escapeButton)
    : QObject(screen), screen(screen), escapeButton(escapeButton)
{
    screen->installEventFilter(this);
}

const ScreenKeys *ScreenKeys::of(const QWidget *screen)
{
    for (const QObject *child : screen->children())
        if (const ScreenKeys *keys = dynamic_cast<const ScreenKeys *>(child))
            return keys;
    return nullptr;
}

bool ScreenKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != screen || event->type() != QEvent::KeyPress)
        return false;
    const QKeyEvent *key = static_cast<const QKeyEvent *>(event);
    if (key->isAutoRepeat() || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    QAbstractButton *pressed = nullptr;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        pressed = qobject_cast<QAbstractButton *>(screen->focusWidget());
    else if (key->key() == Qt::Key_Escape)
        pressed = escapeButton;
    if (!pressed || !pressed->isEnabled() || !pressed->isVisible())
        return false;
    pressed->click();
    return true;
}
