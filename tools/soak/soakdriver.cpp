// Drives the real game from its own main() through its screens at full speed, with clicks
// and keys delivered to the windows as the display server delivers them, counting rounds
// and printing the resident size. Exit Game ends a run as it ends the game.
//
//   tarvola_soak [--rounds N] [--order fixed|random] [--seed S] [--rss-every N] [--no-exit]
#include "race/glwidget.h"
#include "gameviewprobe.h"
#include "resident.h"
#include "soakplan.h"
#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct Options
{
    int rounds = 100;
    bool random = false;
    unsigned seed = 1;
    int rssEvery = 100;
    bool exits = true;
};

// The soak's own options, taken out of the command line before the game reads the rest:
// the game refuses options it does not know.
QStringList soakArguments;

Options readOptions()
{
    Options options;
    const QStringList &arguments = soakArguments;
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString &name = arguments[i];
        const QString &value = arguments[i + 1];
        if (name == QLatin1String("--rounds"))
            options.rounds = value.toInt();
        else if (name == QLatin1String("--order"))
            options.random = value == QLatin1String("random");
        else if (name == QLatin1String("--seed"))
            options.seed = value.toUInt();
        else if (name == QLatin1String("--rss-every"))
            options.rssEvery = value.toInt();
    }
    options.exits = !arguments.contains(QStringLiteral("--no-exit"));
    return options;
}

// What is on top: the help screen, the newest race over the settings screen, the settings
// screen, or the menu. Closed screens are hidden until they are deleted, so only visible
// ones count.
struct Screens
{
    mainWidget *menu = nullptr;
    carSettingsWidget *settings = nullptr;
    QMainWindow *raceWindow = nullptr;
    GLWidget *view = nullptr;
    helpWidget *help = nullptr;

    SoakScreen top() const
    {
        if (help)
            return SoakScreen::Help;
        if (raceWindow)
            return SoakScreen::Race;
        if (settings)
            return SoakScreen::Settings;
        return SoakScreen::Menu;
    }
};

template <typename T>
T *lastVisibleChild(QWidget *parent)
{
    T *found = nullptr;
    for (T *child : parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            found = child;
    return found;
}

Screens look()
{
    Screens screens;
    screens.menu = theMainWidget;
    if (!screens.menu)
        return screens;
    screens.help = lastVisibleChild<helpWidget>(screens.menu);
    screens.settings = lastVisibleChild<carSettingsWidget>(screens.menu);
    if (screens.settings)
        screens.raceWindow = lastVisibleChild<QMainWindow>(screens.settings);
    if (screens.raceWindow)
        screens.view = qobject_cast<GLWidget *>(screens.raceWindow->centralWidget());
    return screens;
}

// A touch at a point of a widget, delivered to its window.
void touch(QWidget *widget, QPoint point)
{
    QWidget *window = widget->window();
    if (window->windowHandle())
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, point));
}

void press(QWidget *button)
{
    touch(button, button->rect().center());
}

class Soak : public QObject
{
public:
    Soak() : options(readOptions()), random(options.seed)
    {
        connect(&stepper, &QTimer::timeout, this, [this] { step(); });
        stepper.start(0);
        sinceProgress.start();
    }

private:
    void step()
    {
        Screens screens = look();
        if (!screens.menu)
            return;
        const SoakScreen top = screens.top();
        round.raceRunning = screens.view && GameViewProbe::ticking(screens.view);
        round.closeShown = screens.view && GameViewProbe::closeButton(screens.view)->isVisible();
        if (top == SoakScreen::Settings && applied)
            round.raced = true;
        if (top != SoakScreen::Menu)
            leftMenu = true;
        if (top == SoakScreen::Menu && leftMenu && (options.random || round.helpDone))
            finishRound();
        if (round.number >= options.rounds) {
            exitFrom(screens);
            return;
        }

        const SoakAction action = options.random ? randomStep(top, round, random, options.exits)
                                                 : fixedStep(top, round);
        if (action == SoakAction::WaitRace) {
            if (sinceProgress.elapsed() > 60000)
                giveUp("the race did not start within 60 s");
            return;
        }
        sinceProgress.restart();
        act(action, screens);
    }

    void finishRound()
    {
        ++finished;
        const long resident = residentKiB();
        if (finished == 1)
            residentFirst = resident;
        if (finished == 100)
            resident100 = resident;
        if (options.rssEvery > 0 && finished % options.rssEvery == 0) {
            std::printf("soak: round %d rss %ld KiB\n", finished, resident);
            std::fflush(stdout);
        }
        round = SoakRound();
        round.number = finished;
        leftMenu = false;
        applied = false;
    }

    void act(SoakAction action, const Screens &screens)
    {
        switch (action) {
        case SoakAction::Track: {
            const int number = options.random ? std::uniform_int_distribution<int>(0, 2)(random) : round.number % 3;
            press(number == 0 ? screens.menu->lbutton1 : number == 1 ? screens.menu->lbutton2 : screens.menu->lbutton3);
            break;
        }
        case SoakAction::Help:
            press(screens.menu->helpButton);
            round.helpDone = true;
            break;
        case SoakAction::Audio:
            press(screens.menu->audioCheck);
            break;
        case SoakAction::Music:
            press(screens.menu->musicCheck);
            break;
        case SoakAction::Apply:
            press(screens.settings->applyButton);
            applied = true;
            break;
        case SoakAction::ApplyTwice:
            // The second press comes before the first race's window is drawn.
            press(screens.settings->applyButton);
            press(screens.settings->applyButton);
            applied = true;
            break;
        case SoakAction::Defaults:
            press(screens.settings->defaultsButton);
            break;
        case SoakAction::Back:
            press(screens.settings->backButton);
            break;
        case SoakAction::Touch:
            touchRace(screens);
            break;
        case SoakAction::Keys:
            pressKey(screens);
            break;
        case SoakAction::Close:
            closeRace(screens);
            break;
        case SoakAction::CloseHelp:
            press(screens.help->closeButton);
            break;
        case SoakAction::Exit:
        case SoakAction::ExitBurst:
            exitFrom(screens);
            break;
        case SoakAction::MenuClosed:
            summary("the menu closed");
            screens.menu->close();
            break;
        case SoakAction::WaitRace:
            break;
        }
    }

    void touchRace(const Screens &screens)
    {
        QPushButton *close = GameViewProbe::closeButton(screens.view);
        const bool shown = close->isVisible();
        touch(screens.view, QPoint(30, 30));
        if (close->isVisible() == shown) {
            ++ignored;
            // Where the touch went instead, and how the race's window stood.
            QWidget *window = screens.raceWindow;
            const QPoint at = screens.view->mapTo(window, QPoint(30, 30));
            QWidget *under = window->childAt(at);
            std::printf("soak: round %d: the race ignored a touch (view %dx%d at %d,%d; window %dx%d, %s;"
                        " under the touch: %s; mouse grabber: %s)\n",
                        finished, screens.view->width(), screens.view->height(), screens.view->x(),
                        screens.view->y(), window->width(), window->height(),
                        window->windowHandle() && window->windowHandle()->isExposed() ? "exposed" : "not exposed",
                        under ? under->metaObject()->className() : "nothing",
                        QWidget::mouseGrabber() ? QWidget::mouseGrabber()->metaObject()->className() : "none");
            std::fflush(stdout);
        }
    }

    void closeRace(const Screens &screens)
    {
        QPushButton *close = GameViewProbe::closeButton(screens.view);
        if (!close->isVisible())
            touchRace(screens);
        QPointer<QMainWindow> window = screens.raceWindow;
        press(close);
        if (window && window->isVisible()) {
            ++ignored;
            std::printf("soak: round %d: the race ignored Close\n", finished);
            std::fflush(stdout);
        }
    }

    void pressKey(const Screens &screens)
    {
        QWindow *window = screens.raceWindow->windowHandle();
        if (!window)
            return;
        static const Qt::Key keys[] = {Qt::Key_W, Qt::Key_P, Qt::Key_R, Qt::Key_Left, Qt::Key_Right};
        const Qt::Key key = keys[std::uniform_int_distribution<int>(0, 4)(random)];
        if (std::uniform_int_distribution<int>(0, 1)(random))
            QTest::keyPress(window, key);
        else
            QTest::keyRelease(window, key);
    }

    // Straight to Exit Game from wherever the walk is, each press right after the one
    // before, waiting for nothing to be drawn: every race closed, Back, the help screen
    // closed, Exit Game.
    void exitFrom(const Screens &screens)
    {
        stepper.stop();
        summary("Exit Game");
        if (screens.help)
            press(screens.help->closeButton);
        if (screens.settings) {
            for (QMainWindow *window : screens.settings->findChildren<QMainWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
                GLWidget *view = qobject_cast<GLWidget *>(window->centralWidget());
                if (!window->isVisible() || !view)
                    continue;
                QPushButton *close = GameViewProbe::closeButton(view);
                if (!close->isVisible())
                    touch(view, QPoint(30, 30));
                press(close);
            }
            press(screens.settings->backButton);
        }
        press(screens.menu->quitButton);
        // The program must end by itself once the menu has closed.
        QTimer::singleShot(60000, [] { giveUp("the program did not end after Exit Game"); });
    }

    void summary(const char *ending)
    {
        stepper.stop();
        // Only the rounds the run reached have a size to show.
        QByteArray sizes;
        for (const auto &[number, size] : {std::pair<int, long>(1, residentFirst), std::pair<int, long>(100, resident100)})
            if (size >= 0)
                sizes += QByteArray::number(qlonglong(size)) + " KiB after round " + QByteArray::number(number) + ", ";
        std::printf("soak: %d rounds, %d ignored presses, rss %s%ld KiB at the end (%s)\n",
                    finished, ignored, sizes.constData(), residentKiB(), ending);
        // A press the game ignores is a fault: the walk goes on to show how it stood, and
        // the run fails at its end.
        if (ignored)
            std::printf("soak: FAIL: the game ignored %d presses\n", ignored);
        std::fflush(stdout);
    }

    static void giveUp(const char *why)
    {
        std::printf("soak: FAIL: %s\n", why);
        std::fflush(stdout);
        std::_Exit(3);
    }

    Options options;
    std::mt19937 random;
    QTimer stepper;
    QElapsedTimer sinceProgress;
    SoakRound round;
    bool leftMenu = false;
    bool applied = false;
    int finished = 0;
    int ignored = 0;
    long residentFirst = -1;
    long resident100 = -1;
};

void startSoak()
{
    // Parented to the application, so it goes when the program ends after Exit Game.
    Soak *soak = new Soak;
    soak->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startSoak)

// The game's main(), compiled into the soak under this name.
#undef main
int tarvolaMain(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    std::vector<char *> gameArguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray name(argv[i]);
        const bool withValue = name == "--rounds" || name == "--order" || name == "--seed" || name == "--rss-every";
        if (i > 0 && withValue && i + 1 < argc) {
            soakArguments << QString::fromLocal8Bit(argv[i]) << QString::fromLocal8Bit(argv[i + 1]);
            ++i;
        } else if (i > 0 && name == "--no-exit") {
            soakArguments << QString::fromLocal8Bit(argv[i]);
        } else {
            gameArguments.push_back(argv[i]);
        }
    }
    int gameArgc = int(gameArguments.size());
    gameArguments.push_back(nullptr);
    return tarvolaMain(gameArgc, gameArguments.data());
}
