// Races on the real clock and timers with sensors that do not answer: a named pipe in the
// place of the handset's sensor file, of each file of an accelerometer and of the controllers'
// mapping file, and a sensor that takes half a second for each reading. For each, the frame
// intervals once the race runs (median and largest, in refreshes of the display) against a
// race with a normal sensor file measured in the same run, and how long Escape took to close
// the race.
//   bench_sensors [seconds]
#include "gamewindow.h"

#include "windows/glpaintengine.h"
#include "device/tiltreader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct FrameTimes : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            times.push_back(clock.nsecsElapsed());
        return false;
    }
    QElapsedTimer clock;
    std::vector<qint64> times;
};

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

struct Figures
{
    double medianMs = 0;
    double largestMs = 0;
    double escapeMs = 0;
    int frames = 0;
};

// One race of `seconds` a second after go, then Escape.
Figures race(double seconds, const QString &handset, const std::function<bool(float &)> &sensor = {})
{
    Figures figures;
    GameWindow game;
    FrameTimes frames;
    frames.clock.start();
    game.view->installEventFilter(&frames);
    if (sensor)
        GameViewProbe::useSensor(game.view, sensor);
    else
        game.view->useAccelerometerFile(handset);
    // Past the count at the start and go's second.
    if (!game.waitUntilGo())
        return figures;
    settle(1000);
    frames.times.clear();
    settle(int(seconds * 1000));
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.times.size(); ++i)
        intervals.push_back((frames.times[i] - frames.times[i - 1]) / 1e6);
    figures.frames = int(frames.times.size());
    if (!intervals.empty()) {
        std::sort(intervals.begin(), intervals.end());
        figures.medianMs = intervals[intervals.size() / 2];
        figures.largestMs = intervals.back();
    }
    QElapsedTimer escape;
    escape.start();
    game.key(QEvent::KeyPress, Qt::Key_Escape, "\x1b", false);
    while (!game.window.isNull() && escape.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.escapeMs = escape.nsecsElapsed() / 1e6;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    preferOpenGLPaintEngine();
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 4.0;
    const double refreshMs = 1000.0 / QGuiApplication::primaryScreen()->refreshRate();

    QTemporaryDir scratch;
    const QString devices = scratch.filePath("devices");
    const QString device = devices + "/iio:device0";
    auto makeDevice = [&] {
        QDir(devices).removeRecursively();
        QDir().mkpath(device);
        writeFile(device + "/name", "test-accel\n");
        writeFile(device + "/in_accel_x_raw", "0\n");
        writeFile(device + "/in_accel_y_raw", "-1000\n");
        writeFile(device + "/in_accel_scale", "0.00980665\n");
        writeFile(device + "/in_accel_mount_matrix", "1, 0, 0; 0, 1, 0; 0, 0, 1\n");
    };
    auto pipeAt = [](const QString &path) {
        QFile::remove(path);
        mkfifo(QFile::encodeName(path).constData(), 0600);
    };
    const QString handset = scratch.filePath("coord");
    writeFile(handset, "-18 -990 54\n");
    const QString noHandset = scratch.filePath("none");

    std::printf("frame intervals once running, in refreshes of %.2f ms; the baseline is a race with a normal sensor file\n",
                refreshMs);
    race(1, handset);  // the first race pays for the loading
    const Figures baseline = race(seconds, handset);
    auto print = [&](const char *what, const Figures &f) {
        std::printf("%-38s %5d frames, median %.2f (%.3f of the baseline's), largest %.2f refreshes (%.2f of the baseline's); "
                    "Escape closed it in %.1f ms\n",
                    what, f.frames, f.medianMs / refreshMs, f.medianMs / baseline.medianMs, f.largestMs / refreshMs,
                    f.largestMs / baseline.largestMs, f.escapeMs);
    };
    print("a normal sensor file", baseline);

    const QString pipe = scratch.filePath("pipe");
    pipeAt(pipe);
    print("the handset's file a pipe", race(seconds, pipe));

    qputenv("TARVOLA_IIO_DEVICES", QFile::encodeName(devices));
    for (const char *file : {"in_accel_x_raw", "name", "in_accel_scale", "in_accel_mount_matrix"}) {
        makeDevice();
        pipeAt(device + "/" + file);
        print(qPrintable(QString("%1 a pipe").arg(file)), race(seconds, noHandset));
    }
    qunsetenv("TARVOLA_IIO_DEVICES");

    qputenv("SDL_GAMECONTROLLERCONFIG_FILE", QFile::encodeName(pipe));
    print("the controllers' mapping file a pipe", race(seconds, handset));
    qunsetenv("SDL_GAMECONTROLLERCONFIG_FILE");

    print("a sensor taking 500 ms a reading", race(seconds, QString(), [](float &tilt) {
              std::this_thread::sleep_for(std::chrono::milliseconds(500));
              tilt = 100;
              return true;
          }));
    // The reader left inside its last read ends with it.
    settle(600);
    std::printf("readers' threads left after the races: %d\n", TiltReader::running());
    return 0;
}
