// The instructions a race's frame takes against the reference's, counted by callgrind: the
// same full-screen reference window as bench_pacing's (one quad with the track's texture
// through the game's shader program), open beside a race standing at its start, each drawn
// the same number of times in a row with Mesa's rasterizer on the GUI thread. The count does
// not move with the machine's load, so it shows a change of a few per cent that the CPU
// figures' spread hides. Run through frame_instructions.sh, which starts callgrind and reads
// its counts; alone the program only draws the frames.
//   bench_frameinstructions track [frames]
#include "gamewindow.h"
#include "referenceview.h"

#include "windows/glpaintengine.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// callgrind counts only inside one of these (--toggle-collect), the race's frames in one run
// and the reference's in another. Kept out of line and apart, so that each has a name.
__attribute__((noipa)) void raceFrames(QWidget *view, int frames)
{
    for (int i = 0; i < frames; ++i)
        view->repaint();
}

__attribute__((noipa)) void referenceFrames(QWidget *view, int frames)
{
    for (int i = 0; i < frames; ++i)
        view->repaint();
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const int track = argc > 1 ? std::atoi(argv[1]) : 1;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QMainWindow refWindow;
    refWindow.setGeometry(QGuiApplication::primaryScreen()->geometry());
    auto *refView = new ReferenceView(track, 60);
    refWindow.setCentralWidget(refView);
    refWindow.showFullScreen();
    GameWindow race(false, track);
    race.window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    if (!QTest::qWaitForWindowExposed(&refWindow) || !race.waitUntilGo()) {
        std::fprintf(stderr, "the windows were not shown\n");
        return 1;
    }
    // The truck settled onto the road at the start through the count, go's second over, then
    // the world held there.
    settle(1300);
    GameViewProbe::tickTimer(race.view)->stop();
    // The drivers' first draws (their programs' machine code) before anything is counted.
    for (int i = 0; i < 3; ++i) {
        race.view->repaint();
        refView->repaint();
    }
    raceFrames(race.view, frames);
    referenceFrames(refView, frames);
    return 0;
}
