#ifndef FULLSCREENKEY_H
#define FULLSCREENKEY_H

#include <QObject>

// F11, as on a desktop: every screen of the game (menu, settings, help and race) goes from
// full screen to a window and back, together, and the screens opened afterwards follow.
// Installed on the application, it sees the key before any screen does, the race's
// keyboard grab included, and keeps it from them.
class FullScreenKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
