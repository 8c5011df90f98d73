#include "app/glpaintengine.h"
#include "ui/mainwidget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    QObject::connect(&application, SIGNAL(lastWindowClosed()), &application, SLOT(quit()));

    // The menu deletes itself when Exit Game closes it.
    mainWidget *menu = new mainWidget(nullptr);
    menu->showFullScreen();

    return application.exec();
}
