// The game's three screens as a desktop player sees them: `screens <outdir> [width]` starts
// the menu as the game does on this display, presses "Track 1", then "Apply", lets the truck
// settle through the count at the start and its "go", and saves the whole screen each time, window manager and all, as
// <W>x<H>-menu.png, <W>x<H>-settings.png and <W>x<H>-race.png; then a thumb on the race's
// drive pedal brings up the touch controls, saved after a second as <W>x<H>-touch.png. With a
// width, pictures wider than it are saved shrunk to it, for pages that show them side by side.
#include "windows/glpaintengine.h"
#include "windows/screenscale.h"
#include "windows/xscreensize.h"
#include "pictures/pinned.h"
#include "race/glwidget.h"
#include "overlay/touchlayout.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

void wait(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void press(QAbstractButton *button)
{
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

bool save(const QDir &out, const QString &name, int width)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
    const QString prefix = QStringLiteral("%1x%2-").arg(shot.width()).arg(shot.height());
    if (width > 0 && shot.width() > width)
        shot = shot.scaledToWidth(width, Qt::SmoothTransformation);
    const QString path = out.filePath(prefix + name + QStringLiteral(".png"));
    if (!shot.save(path)) {
        std::fprintf(stderr, "screens: no picture saved to %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: screens <outdir> [width]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int width = argc == 3 ? std::atoi(argv[2]) : 0;
    preferOpenGLPaintEngine();
    XScreenQuery screenQuery;
    scaleToScreen(argc, argv, screenQuery);
    QApplication application(argc, argv);
    screenQuery.close();
    if (!picturesPinned("screens"))
        return 1;
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "screens: cannot make %s\n", argv[1]);
        return 1;
    }

    mainWidget *menu = new mainWidget(nullptr);
    menu->musicCheck->setCheckState(Qt::Unchecked);
    menu->showFullScreen();
    wait(1500);
    if (!save(out, QStringLiteral("menu"), width))
        return 1;

    press(menu->lbutton1);
    wait(1500);
    carSettingsWidget *settings = menu->findChild<carSettingsWidget *>();
    if (!settings || !save(out, QStringLiteral("settings"), width))
        return 1;

    press(settings->applyButton);
    wait(4500);
    if (!save(out, QStringLiteral("race"), width))
        return 1;

    GLWidget *view = settings->findChild<GLWidget *>();
    if (!view)
        return 1;
    QTouchDevice *touchScreen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    const QPoint drive = touchLayout(view->size(), true).drive.center().toPoint();
    QTest::touchEvent(view, touchScreen).press(0, drive, view);
    wait(1000);
    if (!save(out, QStringLiteral("touch"), width))
        return 1;
    QTest::touchEvent(view, touchScreen).release(0, drive, view);
    delete menu;
    return 0;
}
