#include "windows/displayplatform.h"

#include <QList>
#include <QtGlobal>

#include <cstring>

DisplayEnvironment displayEnvironment(int argc, char *argv[])
{
    DisplayEnvironment environment;
    // Qt takes the last one given.
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "-platform") || !std::strcmp(argv[i], "--platform"))
            environment.platformArgument = argv[i + 1];
    environment.platformVariable = qgetenv("QT_QPA_PLATFORM");
    environment.sessionType = qgetenv("XDG_SESSION_TYPE");
    environment.xDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    environment.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return environment;
}

ScreenSizeSource screenSizeSource(const DisplayEnvironment &environment)
{
    const QByteArray named = !environment.platformArgument.isEmpty() ? environment.platformArgument
                                                                      : environment.platformVariable;
    if (!named.isEmpty()) {
        // A list ("wayland;xcb") is tried in its order.
        const QByteArray first = named.split(';').first().trimmed();
        return first.startsWith("xcb") && environment.xDisplay ? ScreenSizeSource::XServer
                                                                : ScreenSizeSource::Application;
    }
    if (environment.sessionType == "wayland")
        return environment.xDisplay || environment.waylandDisplay ? ScreenSizeSource::Application
                                                                   : ScreenSizeSource::None;
    if (environment.xDisplay)
        return ScreenSizeSource::XServer;
    return environment.waylandDisplay ? ScreenSizeSource::Application : ScreenSizeSource::None;
}
