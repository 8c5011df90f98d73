#ifndef DISPLAYPLATFORM_H
#define DISPLAYPLATFORM_H

#include <QByteArray>

// What the start of the program knows of the display before the application exists: the
// toolkit's platform as the command line or QT_QPA_PLATFORM names it, the desktop session's
// kind (XDG_SESSION_TYPE) and which displays are announced.
struct DisplayEnvironment
{
    QByteArray platformArgument;  // -platform NAME (or --platform NAME)
    QByteArray platformVariable;  // QT_QPA_PLATFORM
    QByteArray sessionType;       // XDG_SESSION_TYPE
    bool xDisplay = false;        // DISPLAY is set
    bool waylandDisplay = false;  // WAYLAND_DISPLAY is set
};

DisplayEnvironment displayEnvironment(int argc, char *argv[]);

// Who can tell the screen's size before the game's application is made.
enum class ScreenSizeSource {
    XServer,      // the application will be an X client: the server answers at once
    Application,  // another platform (Wayland, a phone's compositor): only an application of
                  // the same platform connected to it can tell
    None,         // no display announced at all
};

// Asks the X server only where Qt will certainly load its X plug-in: the command line's
// -platform over QT_QPA_PLATFORM, and without either the X plug-in unless the session is a
// Wayland one (Qt 5 takes Wayland there, except in builds that stay on X under GNOME). A
// Wayland session with X programs served beside it thus never opens an X connection; the
// measuring application picks whatever the game's own will.
ScreenSizeSource screenSizeSource(const DisplayEnvironment &environment);

#endif
