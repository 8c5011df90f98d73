#include "app/glpaintengine.h"
#include "ui/mainwidget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    // The sounds' bus watches are GLib sources, run only by Qt's GLib event dispatcher;
    // QT_NO_GLIB would give the application one that never runs them, and the music would
    // play once and stop.
    qunsetenv("QT_NO_GLIB");
    QApplication application(argc, argv);
    QObject::connect(&application, SIGNAL(lastWindowClosed()), &application, SLOT(quit()));

    // The menu deletes itself when Exit Game closes it.
    mainWidget *menu = new mainWidget(nullptr);
    menu->showFullScreen();

    return application.exec();
}
