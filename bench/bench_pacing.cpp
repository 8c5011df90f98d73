// How a race paces itself against the display: a race on each track driven with "w" for a
// number of seconds on the real clock and timers, with the frames, world steps and CPU per
// second it takes, against the floor measured in the same run (the CPU of one frame times
// the frames the display shows, plus the CPU of one step times 60). Then the same race on a
// pretend 144 Hz display, with the distinct chassis positions its frames drew per second; a
// race with the event loop stalled now and then, with the simulated time against the wall
// clock's (run it under stress-ng for a loaded machine too); the time from "r", "u" and a
// touch to the first frame after them; and the menu with its music, which should cost next
// to nothing.
//   bench_pacing [seconds] [plot.png]
// The plot shows the intervals between the frames of the first race at 60 Hz and at 144 Hz.
#include "gamewindow.h"
#include "referenceview.h"
#include "ui/mainwidget.h"

#include "windows/glpaintengine.h"
#include "race/framepacer.h"
#include "world/gameclock.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"

#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QOpenGLExtraFunctions>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The event loop as the game runs it, sleeping when nothing is due, for a while.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long steps = 0;
void countStep(btDynamicsWorld *, btScalar) { ++steps; }

// Notes every frame the view finishes: when it came and where it drew the chassis.
struct FrameLog : QObject
{
    explicit FrameLog(GLWidget *view) : view(view) { clock.start(); view->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && recording) {
            // The filter runs before the paint; the previous frame's pose is complete.
            notePose();
            times.push_back(clock.nsecsElapsed());
            pending = true;
        }
        return false;
    }
    void notePose()
    {
        if (!pending)
            return;
        pending = false;
        const btVector3 drawn = GameViewProbe::shownPose(view).chassis.getOrigin();
        if (positions.empty() || drawn != positions.back())
            positions.push_back(drawn);
    }
    GLWidget *view;
    QElapsedTimer clock;
    bool recording = false;
    bool pending = false;
    std::vector<qint64> times;
    std::vector<btVector3> positions;
};

double fragmentsPerPixel(QGLWidget *view, const std::function<void()> &frame);

struct RaceFigures
{
    double seconds = 0;
    double framesPerSecond = 0;
    double stepsPerSecond = 0;
    double cpuPerSecond = 0;
    double positionsPerSecond = 0;
    double frameCpu = 0;  // one frame alone, with the world standing
    double stepCpu = 0;   // one step alone, without a frame
    double fragmentsPerPixel = 0; // of one frame where the race ended
    std::vector<double> intervalsMs;
};

// A race up and running on a display of this rate, past the count at its start, its steps
// counted, driven with "w".
void driveOff(GameWindow &window, double refreshRate)
{
    // The whole screen, also where no window manager makes a full-screen window so.
    window.window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    if (refreshRate > 0)
        window.view->useRefreshRate(refreshRate);
    window.waitUntilGo();
    GameViewProbe::world(window.view)->setInternalTickCallback(countStep);
    settle(500);
    window.key(QEvent::KeyPress, Qt::Key_W, "w", false);
}

RaceFigures race(int track, double refreshRate, double seconds,
                 GLWidget::RaceTexts texts = GLWidget::RaceTexts::all)
{
    GameWindow window(false, track);
    window.view->useRaceTexts(texts);
    driveOff(window, refreshRate);

    FrameLog log(window.view);
    log.recording = true;
    steps = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    settle(int(seconds * 1000));
    log.notePose();
    RaceFigures figures;
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.cpuPerSecond = (cpuSeconds() - cpuBefore) / figures.seconds;
    figures.framesPerSecond = log.times.size() / figures.seconds;
    figures.stepsPerSecond = steps / figures.seconds;
    figures.positionsPerSecond = log.positions.size() / figures.seconds;
    for (size_t i = 1; i < log.times.size(); ++i)
        figures.intervalsMs.push_back((log.times[i] - log.times[i - 1]) / 1e6);
    log.recording = false;
    window.key(QEvent::KeyRelease, Qt::Key_W, "w", false);

    // The floor's two parts, measured on the same race: frames with the timers stopped and
    // the world standing, then steps of the world without frames.
    GameViewProbe::tickTimer(window.view)->stop();
    figures.fragmentsPerPixel = fragmentsPerPixel(window.view, [&window] { window.view->repaint(); });
    const int frames = 200;
    double before = cpuSeconds();
    for (int i = 0; i < frames; ++i)
        window.view->repaint();
    figures.frameCpu = (cpuSeconds() - before) / frames;
    const int stepsAlone = 600;
    before = cpuSeconds();
    for (int i = 0; i < stepsAlone; ++i)
        GameViewProbe::world(window.view)->stepSimulation(0.025f, 1, 1.0f / 60.0f);
    figures.stepCpu = (cpuSeconds() - before) / stepsAlone;
    return figures;
}

// The fragments a frame shades, from the GL's own pipeline statistics, per pixel of the view:
// how many times over the frame paints its picture. 0 where the driver does not count them.
#ifndef GL_FRAGMENT_SHADER_INVOCATIONS_ARB
#define GL_FRAGMENT_SHADER_INVOCATIONS_ARB 0x82F4
#endif
double fragmentsPerPixel(QGLWidget *view, const std::function<void()> &frame)
{
    view->makeCurrent();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context->hasExtension("GL_ARB_pipeline_statistics_query"))
        return 0;
    QOpenGLExtraFunctions *gl = context->extraFunctions();
    GLuint query = 0;
    gl->glGenQueries(1, &query);
    gl->glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    frame();
    view->makeCurrent();
    gl->glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint fragments = 0;
    gl->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
    gl->glDeleteQueries(1, &query);
    const double pixels = double(view->width()) * view->height() * view->devicePixelRatioF() * view->devicePixelRatioF();
    return fragments / pixels;
}

struct ReferenceFigures
{
    double cpuPerSecond = 0;    // the window's frames alone
    double fragmentsPerPixel = 0;
};

ReferenceFigures reference(int track, double refreshRate, double seconds)
{
    QMainWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    auto *view = new ReferenceView(track, refreshRate);
    window.setCentralWidget(view);
    window.showFullScreen();
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the reference window was not shown\n");
    settle(300);
    ReferenceFigures figures;
    figures.fragmentsPerPixel = fragmentsPerPixel(view, [view] { view->repaint(); });
    view->run();
    settle(500);
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    settle(int(seconds * 1000));
    figures.cpuPerSecond = (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9);
    view->stop();
    return figures;
}

double floorPerSecond(const RaceFigures &figures, double refreshRate)
{
    return figures.frameCpu * refreshRate + figures.stepCpu * 60.0;
}

// Frame intervals over the race, one line per display: a picture for the README.
void plot(const QString &path, const std::vector<double> &at60, const std::vector<double> &at144)
{
    const int width = 900, height = 360, left = 60, bottom = 40, top = 30;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double maxMs = 40.0;
    const int plotWidth = width - left - 20, plotHeight = height - bottom - top;
    auto yOf = [&](double ms) { return top + plotHeight * (1.0 - std::min(ms, maxMs) / maxMs); };
    painter.setPen(QColor(200, 200, 200));
    for (int ms = 0; ms <= 40; ms += 10) {
        painter.drawLine(left, int(yOf(ms)), left + plotWidth, int(yOf(ms)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, yOf(ms) - 8, left - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString("%1 ms").arg(ms));
        painter.setPen(QColor(200, 200, 200));
    }
    auto line = [&](const std::vector<double> &intervals, QColor colour) {
        if (intervals.empty())
            return;
        double total = 0;
        for (double ms : intervals)
            total += ms;
        QPainterPath path;
        double t = 0;
        for (size_t i = 0; i < intervals.size(); ++i) {
            t += intervals[i];
            const QPointF point(left + plotWidth * t / total, yOf(intervals[i]));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(colour, 1.2));
        painter.drawPath(path);
    };
    line(at60, QColor(30, 90, 200));
    line(at144, QColor(220, 80, 30));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left, 4, plotWidth, 20), Qt::AlignLeft,
                     "Interval between frames over a race driven with \"w\"");
    painter.setPen(QColor(30, 90, 200));
    painter.drawText(QRectF(left, height - 24, 300, 20), Qt::AlignLeft, "60 Hz display (16.7 ms)");
    painter.setPen(QColor(220, 80, 30));
    painter.drawText(QRectF(left + 320, height - 24, 300, 20), Qt::AlignLeft, "pretend 144 Hz display (6.9 ms)");
    painter.end();
    image.save(path);
}

// The event loop held up now and then, as by a slow frame or a busy machine: every 0.5 to
// 1.5 s the GUI thread busy-waits for 50 to 238 ms. The world should keep to the wall
// clock through it; frames never come more than one a refresh.
struct StallFigures
{
    double seconds = 0;
    double simulatedPerWall = 0;
    double framesPerSecond = 0;
    int stalls = 0;
    double longestStallMs = 0;
};

StallFigures raceWithStalls(double seconds)
{
    GameWindow window(false, 1);
    driveOff(window, 60);
    FrameLog log(window.view);
    log.recording = true;
    StallFigures figures;
    std::srand(23);
    QTimer staller;
    staller.setSingleShot(true);
    QObject::connect(&staller, &QTimer::timeout, [&] {
        const double ms = 50 + std::rand() % 189;
        QElapsedTimer held;
        held.start();
        while (held.nsecsElapsed() < qint64(ms * 1e6)) {
        }
        ++figures.stalls;
        figures.longestStallMs = std::max(figures.longestStallMs, ms);
        staller.start(500 + std::rand() % 1000);
    });
    staller.start(500);
    steps = 0;
    QElapsedTimer wall;
    wall.start();
    settle(int(seconds * 1000));
    staller.stop();
    // A stall can still hold the loop when the time is up: the ticks after it take the steps
    // it owed before the clocks are read, or the figure would count the stall's wall time
    // without the simulated time the race makes up for it.
    settle(100);
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.simulatedPerWall = steps / 60.0 / figures.seconds;
    figures.framesPerSecond = log.times.size() / figures.seconds;
    log.recording = false;
    window.key(QEvent::KeyRelease, Qt::Key_W, "w", false);
    return figures;
}

// The time from an input that shows at once ("r", "u", a touch that shows or hides the
// Close button) to the end of the first frame after it, swap included: the median of 20.
struct FrameAfterInput : QObject
{
    explicit FrameAfterInput(GLWidget *view) : view(view) { view->installEventFilter(this); }
    ~FrameAfterInput() override { view->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !armed)
            return false;
        // The frame itself, then the time it ended.
        armed = false;
        view->removeEventFilter(this);
        QCoreApplication::sendEvent(view, event);
        view->installEventFilter(this);
        ended = clock.nsecsElapsed();
        return true;
    }
    GLWidget *view;
    QElapsedTimer clock;
    bool armed = false;
    qint64 ended = 0;
};

double medianMsToFrame(GameWindow &window, const std::function<void()> &input)
{
    FrameAfterInput frame(window.view);
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        // At a moment of its own against the display's beat.
        settle(100 + std::rand() % 67);
        frame.clock.start();
        frame.armed = true;
        input();
        while (frame.armed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms.push_back(frame.ended / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return (ms[9] + ms[10]) / 2;
}

void inputToPicture()
{
    GameWindow window(false, 1);
    driveOff(window, 60);
    settle(1000);
    struct Input
    {
        const char *name;
        std::function<void()> send;
    };
    const Input inputs[] = {
        {"\"r\" (reset)", [&] { window.key(QEvent::KeyPress, Qt::Key_R, "r", false);
                                window.key(QEvent::KeyRelease, Qt::Key_R, "r", false); }},
        {"\"u\" (right the truck)", [&] { window.key(QEvent::KeyPress, Qt::Key_U, "u", false);
                                         window.key(QEvent::KeyRelease, Qt::Key_U, "u", false); }},
        {"a touch (Close shown/hidden)", [&] {
             const QPoint at = window.inWindow(window.view, QPoint(400, 100));
             QTest::mousePress(window.handle(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseRelease(window.handle(), Qt::LeftButton, Qt::NoModifier, at);
         }},
    };
    std::printf("input to the first frame after it, swap included (median of 20, 60 Hz):\n");
    for (const Input &input : inputs) {
        const double ms = medianMsToFrame(window, input.send);
        std::printf("  %-30s %6.1f ms  %4.2f refreshes\n", input.name, ms, ms / (1000.0 / 60));
    }
    window.key(QEvent::KeyRelease, Qt::Key_W, "w", false);
}

} // namespace

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const QString plotPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("races of %.0f s driven with \"w\", on a screen of %d x %d, real clock and timers\n", seconds,
                screen.width(), screen.height());
    std::printf("%-22s %8s %8s %8s %8s %6s %8s %7s %8s %8s %8s\n", "race", "frames/s", "steps/s", "CPU/s",
                "floor/s", "ratio", "ref/s", "CPU/ref", "frag/px", "ref f/px", "places/s");
    std::vector<double> intervals60, intervals144;
    auto row = [](const char *name, const RaceFigures &figures, double refreshRate, const ReferenceFigures &ref) {
        const double floor = floorPerSecond(figures, refreshRate);
        const double withSteps = ref.cpuPerSecond + figures.stepCpu * 60.0;
        std::printf("%-22s %8.1f %8.1f %8.3f %8.3f %6.2f %8.3f %7.2f %8.2f %8.2f %8.1f\n", name,
                    figures.framesPerSecond, figures.stepsPerSecond, figures.cpuPerSecond, floor,
                    figures.cpuPerSecond / floor, withSteps, figures.cpuPerSecond / withSteps,
                    figures.fragmentsPerPixel, ref.fragmentsPerPixel, figures.positionsPerSecond);
    };
    for (int track = 1; track <= 3; ++track) {
        const ReferenceFigures ref = reference(track, 60, seconds);
        const RaceFigures figures = race(track, 60, seconds);
        if (track == 1)
            intervals60 = figures.intervalsMs;
        row(qPrintable(QString("Track %1 at 60 Hz").arg(track)), figures, 60, ref);
    }
    // The same race without the texts and the map over it: what the painter's part costs.
    {
        const ReferenceFigures ref = reference(1, 60, seconds);
        const RaceFigures figures = race(1, 60, seconds, GLWidget::RaceTexts::none);
        row("Track 1, no texts", figures, 60, ref);
    }
    const ReferenceFigures fastRef = reference(1, 144, seconds);
    const RaceFigures fast = race(1, 144, seconds);
    intervals144 = fast.intervalsMs;
    row("Track 1 at 144 Hz", fast, 144, fastRef);
    std::printf("(CPU in cores; the floor is one frame's CPU x the refresh rate + one step's CPU x 60;\n"
                " ref: a full-screen window painting one quad with a track's texture through the game's\n"
                " shader program at the same rate, measured just before, + one step's CPU x 60;\n"
                " frag/px: fragments shaded per pixel in one frame, by the GL's pipeline statistics;\n"
                " places/s: distinct chassis positions the frames drew a second)\n");

    const StallFigures stalled = raceWithStalls(seconds);
    std::printf("Track 1 with %d stalls of the event loop up to %.0f ms: %.1f frames/s, simulated time / wall "
                "time %.4f\n", stalled.stalls, stalled.longestStallMs, stalled.framesPerSecond,
                stalled.simulatedPerWall);
    inputToPicture();

    {
        // The repository's music, so the menu plays it on a machine where the game is not
        // installed.
        MusicFactories music;
        music.location = SOUNDS_DIR "/gamemusic.mp3";
        mainWidget menu(nullptr, music);
        menu.showFullScreen();
        settle(1000);
        QElapsedTimer wall;
        wall.start();
        const double before = cpuSeconds();
        settle(int(seconds * 1000 / 2));
        std::printf("menu with its music: %.4f cores over %.1f s\n", (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9),
                    wall.nsecsElapsed() / 1e9);
    }

    if (!plotPath.isEmpty()) {
        plot(plotPath, intervals60, intervals144);
        std::printf("frame intervals plotted in %s\n", qPrintable(plotPath));
    }
    return 0;
}
