// Linked with the game's own main(): the program starts as a player starts it, and this
// notes when its menu's first frame is done ("menu" mode, the time printed is the monotonic
// clock, for the runner to subtract its own start from), or, in "race" mode, presses Track 1,
// and Apply a moment after the tuning screen shows, and prints how long "Apply" took to the
// race's first frame.
#include "firstframe.h"

#include "race/glwidget.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

#include <cstdlib>
#include <cstring>

namespace {

void finish(const char *line, long long value)
{
    std::printf("%s %lld\n", line, value);
    std::fflush(stdout);
    std::_Exit(0);
}

void pressApplyNow(carSettingsWidget *settings)
{
    const long long pressed = monotonicNs();
    settings->applyButton->click();
    QMainWindow *game = settings->findChild<QMainWindow *>();
    GLWidget *view = game ? game->findChild<GLWidget *>() : nullptr;
    if (!view)
        finish("error", 2);
    new FirstFrame(view, [pressed](long long at) { finish("race", at - pressed); });
}

void pressApply()
{
    carSettingsWidget *settings = theMainWidget->findChild<carSettingsWidget *>();
    if (!settings)
        finish("error", 1);
    new FirstFrame(settings, [settings](long long) {
        QTimer::singleShot(lookBeforePressingMs, [settings] { pressApplyNow(settings); });
    });
}

void watchMenu()
{
    const char *mode = std::getenv("TARVOLA_BENCH_MODE");
    const bool race = mode && std::strcmp(mode, "race") == 0;
    if (!theMainWidget)
        finish("error", 3);
    new FirstFrame(theMainWidget, [race](long long at) {
        if (!race)
            finish("menu", at);
        theMainWidget->lbutton1->click();
        pressApply();
    });
}

void startWatching()
{
    // The menu is made after the application object, by main(); it is there once the event
    // loop runs.
    QTimer::singleShot(0, watchMenu);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)
