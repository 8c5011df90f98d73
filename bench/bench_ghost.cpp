// What the record's ghost costs. In one run, on one display:
//  - a race's frame with the ghost truck in sight against the same frame with it hidden ("g"),
//    in alternating blocks, as CPU time per frame (the process's, Mesa's drawing threads
//    included) and wall time per frame, and their ratios;
//  - the size of a ghost file per minute of lap, for a truck driving a bumpy road;
//  - the time to read and check a two-minute ghost, and the time from a race's opening to its
//    first frame with that ghost in the folder against with --no-records: the ghost is read
//    on the records' own thread, not on the first frame's path.
//   bench_ghost [frames per block]
#include "world/carsettings.h"
#include "windows/glpaintengine.h"
#include "records/recordstore.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void settle(int ms)
{
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < ms)
        QApplication::processEvents();
}

// A lap of `steps` steps, each sample from `place`.
GhostLap lapOf(int steps, const std::function<btTransform(int)> &place, float roll)
{
    GhostLap lap;
    lap.track = 1;
    lap.lapMs = steps * 1000 / 60;
    const float suspension[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    for (int i = 0; i < steps; ++i) {
        const float steering[4] = {0.05f * std::sin(i / 50.0f), 0.05f * std::sin(i / 50.0f), 0, 0};
        const float spin[4] = {i * roll, i * roll, i * roll, i * roll};
        lap.samples.push_back(ghostSampleOf(place(i), suspension, steering, spin,
                                            lap.samples.empty() ? nullptr : &lap.samples.back()));
    }
    return lap;
}

// A truck going round a bumpy circle at 20 units a second, as a real lap's numbers change.
GhostLap drivenLap(int steps)
{
    return lapOf(steps, [](int i) {
        const float t = i / 60.0f, angle = t * 20.0f / 80.0f;
        return btTransform(btQuaternion(btVector3(0, 1, 0), -angle) * btQuaternion(btVector3(0, 0, 1), 0.1f * std::sin(t * 5)),
                           btVector3(80 * std::cos(angle), 2 + 0.3f * std::sin(t * 3), 80 * std::sin(angle)));
    }, 0.66f);
}

void keep(const QString &folder, const GhostLap &lap)
{
    LapRecord record;
    record.track = lap.track;
    record.lapMs = lap.lapMs;
    record.date = QDateTime::currentDateTimeUtc();
    RecordStore(folder).keepIfFaster(record, &lap);
}

struct Race
{
    explicit Race(TrackInfo *track)
    {
        window = new QMainWindow;
        window->resize(800, 480);
        view = new GLWidget(&settings, track, false, window);
        window->setCentralWidget(view);
        window->show();
    }
    ~Race() { delete window; }
    // From the opening to the end of the first frame's paint.
    double msToFirstFrame(const QElapsedTimer &opened)
    {
        while (!view->isValid() || view->grabFrameBuffer().isNull())
            QApplication::processEvents();
        return opened.nsecsElapsed() / 1e6;
    }
    void toggleGhost()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
        QCoreApplication::sendEvent(view, &release);
    }
    CarSettings settings;
    QMainWindow *window = nullptr;
    GLWidget *view = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const int block = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    const QString folder = playerRecordsFolder();
    std::unique_ptr<TrackInfo> track(createTrackInfo(1));

    // The ghost standing 5.5 units ahead of the truck at the start, wheels rolling, for two
    // minutes: in sight in every frame.
    const float heading = float(double(track->startHeading * 180.0f) / M_PI);
    const btTransform start(btQuaternion(btVector3(0, 1, 0), heading), track->startPosition);
    keep(folder, lapOf(2 * 60 * 60, [&](int) { return btTransform(start.getRotation(), start * btVector3(0, -0.6f, 5.5f)); },
                       0.5f));
    double shownCpu = 0, hiddenCpu = 0, shownWall = 0, hiddenWall = 0;
    int ghostPixels = 0;
    {
        Race race(track.get());
        // Past the count at the start, whose words would lie over the ghost.
        settle(1500 + 4000);
        for (QTimer *timer : race.view->findChildren<QTimer *>())
            timer->stop();
        for (int i = 0; i < 30; ++i)
            race.view->repaint();
        // How much of the picture the ghost takes, to know it is in sight.
        const QImage with = race.view->grabFrameBuffer();
        race.toggleGhost();
        race.view->repaint();
        const QImage hidden = race.view->grabFrameBuffer();
        race.toggleGhost();
        race.view->repaint();
        for (int y = 40; y < with.height() - 60; ++y)
            for (int x = 0; x < with.width(); ++x)
                ghostPixels += with.pixel(x, y) != hidden.pixel(x, y);
        for (int round = 0; round < 10; ++round) {
            for (const bool shown : {true, false}) {
                QElapsedTimer wall;
                wall.start();
                const double cpu = cpuSeconds();
                for (int i = 0; i < block; ++i)
                    race.view->repaint();
                (shown ? shownCpu : hiddenCpu) += cpuSeconds() - cpu;
                (shown ? shownWall : hiddenWall) += wall.nsecsElapsed() / 1e9;
                race.toggleGhost();
            }
        }
    }
    const int frames = 10 * block;
    std::printf("frames: %d with the ghost in sight (%d pixels of it), %d with it hidden, alternating blocks of "
                "%d, 800 x 480\n",
                frames, ghostPixels, frames, block);
    std::printf("CPU per frame: %.3f ms with the ghost, %.3f ms without; ratio %.2f\n", shownCpu / frames * 1e3,
                hiddenCpu / frames * 1e3, shownCpu / hiddenCpu);
    std::printf("wall time per frame: %.3f ms with the ghost, %.3f ms without; ratio %.2f\n",
                shownWall / frames * 1e3, hiddenWall / frames * 1e3, shownWall / hiddenWall);

    // Size and reading of a driven two-minute lap.
    const GhostLap twoMinutes = drivenLap(2 * 60 * 60);
    QTemporaryDir other;
    keep(other.path(), twoMinutes);
    const int bytes = encodeGhost(twoMinutes).size();
    std::printf("ghost file: %d bytes for a driven two-minute lap, %.1f KB a minute of lap\n", bytes,
                bytes / 1024.0 / 2);
    QElapsedTimer reading;
    reading.start();
    const int reads = 20;
    for (int i = 0; i < reads; ++i)
        RecordStore(other.path()).load(1);
    std::printf("reading and checking it: %.2f ms (on the records' thread)\n", reading.nsecsElapsed() / 1e6 / reads);

    // The first frame with that lap waiting in the folder, against a race without records.
    keep(folder, twoMinutes);
    double withRecords = 0, without = 0;
    for (int round = 0; round < 5; ++round) {
        for (const bool records : {true, false}) {
            setRecordsKept(records);
            QElapsedTimer opened;
            opened.start();
            Race race(track.get());
            (records ? withRecords : without) += race.msToFirstFrame(opened);
        }
    }
    setRecordsKept(true);
    std::printf("opening to first frame: %.1f ms with a two-minute ghost to read, %.1f ms with --no-records; "
                "ratio %.2f\n",
                withRecords / 5, without / 5, withRecords / without);
    return 0;
}
