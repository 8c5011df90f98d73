// What the screen's scaling costs a race's frame at 1920 x 1080: the same frame (track 1 at
// its start, the world standing still, the three texts) drawn on 1920 x 1080 device pixels
// by a view scaled as the game scales it for that screen (864 x 486 of the design at
// 1080 / 486) and by one at factor 1, as every race was drawn before the game scaled. The
// factor is fixed for a process when its application is made, so each side runs in a
// process of its own, started by this one in turns, a few rounds each; prints the time per
// frame of each side, their ratio, and the size the view's frame was drawn at.
//   bench_scaling [frames] [rounds]   (on a display of at least 1920 x 1080)
#include "world/carsettings.h"
#include "windows/glpaintengine.h"
#include "windows/screenscale.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int deviceWidth = 1920;
const int deviceHeight = 1080;

void settle(int ms)
{
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < ms)
        QApplication::processEvents();
}

// One side: a race in a window of 1920 x 1080 device pixels at this process's factor.
// Prints "<ms per frame> <viewport width> <viewport height>".
int drawSide(int argc, char *argv[], int frames)
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();

    CarSettings settings;
    std::unique_ptr<TrackInfo> track(createTrackInfo(1));
    QMainWindow *window = new QMainWindow;
    window->resize(qRound(deviceWidth / scale), qRound(deviceHeight / scale));
    window->show();
    auto *race = new GLWidget(&settings, track.get(), false, window);
    window->setCentralWidget(race);
    settle(1000);
    for (QTimer *timer : race->findChildren<QTimer *>())
        timer->stop();

    for (int i = 0; i < 20; ++i)
        race->repaint();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i)
        race->repaint();
    const double msPerFrame = timer.nsecsElapsed() / 1e6 / frames;

    race->makeCurrent();
    GLint viewport[4] = {};
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
    std::printf("%.4f %d %d\n", msPerFrame, viewport[2], viewport[3]);
    delete window;
    return 0;
}

struct Side
{
    const char *name;
    double scale;
    std::vector<double> ms;
    QString viewport;
};

bool runSide(const QString &program, int frames, Side &side)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(side.scale, 'g', 17));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--side"), QString::number(frames)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QStringList figures = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(' ');
    if (figures.size() != 3)
        return false;
    side.ms.push_back(figures[0].toDouble());
    side.viewport = figures[1] + QStringLiteral(" x ") + figures[2];
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--side")
        return drawSide(argc, argv, std::max(1, std::atoi(argv[2])));

    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString program = QString::fromLocal8Bit(argv[0]);
    Side scaled{"scaled as the game scales it", designScale(deviceWidth, deviceHeight), {}, {}};
    Side unscaled{"factor 1, as before scaling", 1.0, {}, {}};
    for (int round = 0; round < rounds; ++round)
        for (Side *side : {&unscaled, &scaled})
            if (!runSide(program, frames, *side)) {
                std::fprintf(stderr, "bench_scaling: the side \"%s\" did not run (a display of 1920 x 1080?)\n",
                             side->name);
                return 1;
            }

    std::printf("race frame at %d x %d device pixels, %d frames a side, %d rounds (median)\n", deviceWidth,
                deviceHeight, frames, rounds);
    for (const Side *side : {&unscaled, &scaled})
        std::printf("%-30s factor %.4f: %.3f ms per frame, drawn at %s\n", side->name, side->scale, median(side->ms),
                    qPrintable(side->viewport));
    std::printf("ratio scaled / factor 1: %.3f\n", median(scaled.ms) / median(unscaled.ms));
    return 0;
}
