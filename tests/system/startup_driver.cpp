// Drives the real program from its own main(): every screen is opened and closed as a
// player would, and the program must end by itself with exit code 0 after Exit Game.
#include "race/glwidget.h"
#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Only check() changes these two; at the end a nonzero failed picks exit code 1 over the press on
// Exit Game.
int passed = 0;
int failed = 0;

// A failed check is counted and printed but does not stop the walk, so callers return by
// themselves where a null pointer would follow.
void check(bool condition, const char *what)
{
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what);
    }
}

// A touch on the screen, delivered to the window as the display server would.
void touch(QWidget *widget, QPoint point)
{
    QWidget *window = widget->window();
    // The click goes to the native window, so Qt itself finds the widget under the point.
    // windowHandle() is null until that window exists, hence the screen must be shown first.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, point));
}

void press(QAbstractButton *button)
{
    touch(button, button->rect().center());
}

// Gives null for no match and for several alike, so a screen opened twice fails the same check as
// one that never opened.
template <typename T>
T *onlyChild(QWidget *parent)
{
    const QList<T *> found = parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
    return found.size() == 1 ? found.first() : nullptr;
}

bool fillsTheScreen(QWidget *screen)
{
    // The wait comes first because full-screen state and geometry are settled only once the window
    // is up.
    return QTest::qWaitForWindowExposed(screen) && screen->isFullScreen()
        && screen->screen()->geometry().contains(screen->geometry());
}

void raceOnce(mainWidget *menu, QPushButton *trackButton)
{
    press(trackButton);
    carSettingsWidget *settings = onlyChild<carSettingsWidget>(menu);
    check(settings && fillsTheScreen(settings), "a track opens a full-screen settings screen");
    if (!settings)
        return;

    press(settings->applyButton);
    // A QPointer turns null when its window is deleted, which is how the wait after Close notices
    // it.
    QPointer<QMainWindow> game = onlyChild<QMainWindow>(settings);
    check(game && fillsTheScreen(game), "Apply opens a full-screen game window");
    if (!game)
        return;
    GLWidget *view = qobject_cast<GLWidget *>(game->centralWidget());
    check(view != nullptr, "the game window holds the game view");
    QTest::qWait(200);

    QPushButton *close = nullptr;
    // The button is found by its caption, at any depth below the view.
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Close"))
            close = button;
    check(close && !close->isVisible(), "the Close button starts hidden");
    if (!close)
        return;
    touch(view, QPoint(30, 30));
    check(QTest::qWaitFor([close] { return close->isVisible(); }), "a touch shows Close");
    press(close);
    // From here view and close may dangle, so only game is asked.
    check(QTest::qWaitFor([game] { return game.isNull(); }), "Close destroys the game window");
    check(settings->isVisible(), "the settings screen is back");

    QPointer<carSettingsWidget> leaving = settings;
    press(settings->backButton);
    check(QTest::qWaitFor([leaving] { return leaving.isNull(); }), "Back to Menu destroys the settings screen");
}

void walkThroughEveryScreen()
{
    mainWidget *menu = theMainWidget;
    check(menu && fillsTheScreen(menu), "the menu starts full screen");
    if (!menu) {
        QCoreApplication::exit(1);
        return;
    }

    raceOnce(menu, menu->lbutton1);
    raceOnce(menu, menu->lbutton2);
    raceOnce(menu, menu->lbutton3);

    press(menu->helpButton);
    QPointer<helpWidget> help = onlyChild<helpWidget>(menu);
    check(help && fillsTheScreen(help), "Help opens a full-screen help screen");
    if (help) {
        press(help->closeButton);
        check(QTest::qWaitFor([help] { return help.isNull(); }), "Close destroys the help screen");
        check(menu->isVisible(), "the menu is back");
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // Leaving here keeps exit code 1; closing the last window would end the program with 0.
    if (failed) {
        QCoreApplication::exit(1);
        return;
    }
    // Exit Game must end the program by itself, through the last window closing.
    press(menu->quitButton);
}

void startDriver()
{
    // This runs while the application object is being constructed, before any screen exists; the
    // zero timer puts the walk off until the event loop runs.
    QTimer::singleShot(0, walkThroughEveryScreen);
    // Should the program never end, the test fails instead of hanging.
    QTimer::singleShot(120000, [] {
        std::printf("FAIL: the program did not end after Exit Game\n");
        // _Exit() skips destructors and exit handlers and need not flush stdio, so the message is
        // flushed first.
        std::fflush(stdout);
        std::_Exit(2);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
