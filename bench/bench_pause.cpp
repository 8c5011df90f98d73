// What a paused race costs: the process's CPU while a race with its engine sound and the game
// controllers' layer stands paused for a number of seconds on the real clock and timers,
// against the menu's with its music for the same time in the same run, as a ratio; and the
// same race running with "w" held, for scale.
//   bench_pause [seconds]
#include "gamewindow.h"
#include "ui/mainwidget.h"

#include "windows/glpaintengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The event loop as the game runs it, sleeping when nothing is due, for a while.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Cores of CPU the process takes over `seconds` of the event loop.
double coresOver(double seconds)
{
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    settle(int(seconds * 1000));
    return (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9);
}

void key(GameWindow &game, QEvent::Type type, int code, const QString &text)
{
    game.key(type, code, text, false);
}

} // namespace

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;

    double menuCores = 0;
    {
        MusicFactories music;
        music.location = SOUNDS_DIR "/gamemusic.mp3";
        mainWidget menu(nullptr, music);
        menu.showFullScreen();
        settle(1000);
        menuCores = coresOver(seconds);
    }

    EngineSoundFactories sound;
    sound.location = SOUNDS_DIR "/engine.mp3";
    GameWindow game(true, 1, CarSettings(), sound);
    if (!game.waitUntilRunning() || !QTest::qWaitFor([&game] { return GameViewProbe::startedInFull(game.view); })) {
        std::fprintf(stderr, "the race did not start\n");
        return 1;
    }
    key(game, QEvent::KeyPress, Qt::Key_W, QStringLiteral("w"));
    settle(1000);
    const double racingCores = coresOver(seconds);
    key(game, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    key(game, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    if (!GameViewProbe::paused(game.view)) {
        std::fprintf(stderr, "the race did not pause\n");
        return 1;
    }
    settle(500);
    const double pausedCores = coresOver(seconds);

    std::printf("over %.0f s each, in cores: menu with its music %.4f, race paused %.4f, racing with \"w\" %.4f\n",
                seconds, menuCores, pausedCores, racingCores);
    std::printf("paused race / menu: %.3f   paused race / racing: %.4f\n", pausedCores / menuCores,
                pausedCores / racingCores);
    return 0;
}
