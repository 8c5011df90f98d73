#include "app/allocatorthresholds.h"
#include "app/commandline.h"
#include "windows/fullscreenkey.h"
#include "windows/glpaintengine.h"
#include "records/recordstore.h"
#include "windows/screenscale.h"
#include "windows/stackedwindow.h"
#include "windows/xscreensize.h"
#include "ui/mainwidget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    fixAllocatorThresholds();
    StartOptions options;
    if (const std::optional<int> exitCode = readCommandLine(argc, argv, options))
        return *exitCode;

    preferOpenGLPaintEngine();
    // The sounds' bus watches are GLib sources, run only by Qt's GLib event dispatcher;
    // QT_NO_GLIB would give the application one that never runs them, and the music would
    // play once and stop.
    qunsetenv("QT_NO_GLIB");
    // The handset's design is scaled to the screen, full screen and in a window alike.
    XScreenQuery screenQuery;
    scaleToScreen(argc, argv, screenQuery);
    setStackedWindowsWindowed(options.window);
    setRecordsKept(options.records);
    QApplication application(argc, argv);
    screenQuery.close();
    // What the taskbar, the window switcher and the window titles call the game; the
    // desktop entry's name, for desktops that match windows to it.
    QApplication::setApplicationName(QStringLiteral("tarvola"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvola"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvola"));
    QObject::connect(&application, SIGNAL(lastWindowClosed()), &application, SLOT(quit()));
    FullScreenKey fullScreenKey;
    application.installEventFilter(&fullScreenKey);

    // The menu deletes itself when Exit Game closes it.
    mainWidget *menu = new mainWidget(nullptr);
    showStackedWindow(menu);

    return application.exec();
}
