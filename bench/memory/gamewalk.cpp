// Linked with the game's own main(): the program starts as a player starts it and is walked
// through its screens by their buttons, twice: the menu, Track 1's tuning screen, Apply, the
// race for 2 s of drawing, Close, the tuning screen again, Back to Menu. At each stop, once the
// screen has settled, it prints its resident size by parts and its threads by name, as
// "stop NAME" lines (see memoryline.h), and ends after the last. Each race also prints the
// milliseconds from the press of Apply to its first frame, as "apply NAME MS".
#include "../startup/firstframe.h"
#include "memoryline.h"

#include "race/glwidget.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <cstdlib>
#include <functional>

namespace {

// How long each screen is left to settle before it is measured: the menu's music starts 1 s
// after its first frame, the tuning screen makes the next race's parts meanwhile, and the race
// draws for 2 s.
const int menuSettleMs = 2500;
const int tuningSettleMs = 3000;
const int raceDrawsMs = 2000;
const int rounds = 2;

[[noreturn]] void fail(const char *why)
{
    std::printf("error %s\n", why);
    std::fflush(stdout);
    std::_Exit(1);
}

void after(int ms, std::function<void()> then)
{
    QTimer::singleShot(ms, qApp, std::move(then));
}

void stop(const char *name)
{
    printMemoryLine(name);
}

void menuRound(int round);

void closeRace(carSettingsWidget *settings, GLWidget *view, int round)
{
    QPushButton *close = nullptr;
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Close"))
            close = button;
    if (!close)
        fail("no-close-button");
    QPointer<QMainWindow> game = qobject_cast<QMainWindow *>(view->window());
    close->click();
    after(tuningSettleMs, [settings, game, round] {
        if (game)
            fail("race-window-kept");
        stop(round == 0 ? "tuning-after-race" : "tuning-after-race-2");
        QPointer<carSettingsWidget> leaving = settings;
        settings->backButton->click();
        after(menuSettleMs, [leaving, round] {
            if (leaving)
                fail("tuning-screen-kept");
            stop(round == 0 ? "menu-after-race" : "menu-after-race-2");
            if (round + 1 < rounds)
                menuRound(round + 1);
            else
                std::_Exit(0);
        });
    });
}

void apply(carSettingsWidget *settings, int round)
{
    const long long pressed = monotonicNs();
    settings->applyButton->click();
    QMainWindow *game = settings->findChild<QMainWindow *>();
    GLWidget *view = game ? game->findChild<GLWidget *>() : nullptr;
    if (!view)
        fail("no-race");
    new FirstFrame(view, [settings, view, round, pressed](long long shown) {
        std::printf("apply %s %.1f\n", round == 0 ? "race" : "race-2", double(shown - pressed) / 1e6);
        after(raceDrawsMs, [settings, view, round] {
            stop(round == 0 ? "race" : "race-2");
            closeRace(settings, view, round);
        });
    });
}

void menuRound(int round)
{
    theMainWidget->lbutton1->click();
    carSettingsWidget *settings = theMainWidget->findChild<carSettingsWidget *>();
    if (!settings)
        fail("no-tuning-screen");
    new FirstFrame(settings, [settings, round](long long) {
        after(tuningSettleMs, [settings, round] {
            stop(round == 0 ? "tuning" : "tuning-2");
            apply(settings, round);
        });
    });
}

void startWalking()
{
    // The menu is made after the application object, by main(); it is there once the event
    // loop runs.
    QTimer::singleShot(0, [] {
        if (!theMainWidget)
            fail("no-menu");
        new FirstFrame(theMainWidget, [](long long) {
            after(menuSettleMs, [] {
                stop("menu");
                menuRound(0);
            });
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWalking)
