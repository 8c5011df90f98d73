// What a race's frame costs: the full frame (the track, 4 wheels, the truck, 30 crates and the
// texts) against a frame that only clears the screen and writes the same three texts, drawn
// in the same run on the same display; and the race screen's own additions (the texts'
// rims, the speed, the captions, the lap count and the map) against the same race frame with
// the handset's three plain texts alone. Prints the time per frame of each and their ratio, and
// the heap allocations per frame of each: the 36 models and their matrices should add none.
//   bench_frames [frames]
#include "world/carsettings.h"
#include "windows/glpaintengine.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "overlay/racetexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGLWidget>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> allocations{0};

// The fixed part of every frame: the painter, the clear, three texts and the swap.
class TextsOnlyView : public QGLWidget
{
public:
    explicit TextsOnlyView(QWidget *parent) : QGLWidget(parent)
    {
        setAutoBufferSwap(false);
        QFont textFont = font();
        textFont.setPixelSize(raceTextPixelSize);
        setFont(textFont);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.beginNativePainting();
        glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_DEPTH_TEST);
        painter.endNativePainting();
        QString rate;
        rate.setNum(++frames * 1.5, 'f', 2);
        painter.drawText(frameRateTextPlace, rate + QLatin1String(" fps"));
        painter.drawText(lapTextPlace(height()), QString::number(frames / 1000.0, 'g', 6));
        painter.drawText(bestLapTextPlace(height()), QString::number(99.999, 'g', 6));
        painter.end();
        swapBuffers();
    }

private:
    int frames = 0;
};

struct Figures
{
    double msPerFrame = 0;
    double allocationsPerFrame = 0;
};

Figures drawFrames(QWidget *view, int frames)
{
    for (int i = 0; i < 20; ++i)
        view->repaint();
    const long before = allocations.load();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i)
        view->repaint();
    Figures figures;
    figures.msPerFrame = timer.nsecsElapsed() / 1e6 / frames;
    figures.allocationsPerFrame = double(allocations.load() - before) / frames;
    return figures;
}

QMainWindow *openWindow()
{
    QMainWindow *window = new QMainWindow;
    window->resize(800, 480);
    window->show();
    return window;
}

void settle(int ms)
{
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < ms)
        QApplication::processEvents();
}

} // namespace

void *operator new(std::size_t size)
{
    ++allocations;
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    CarSettings settings;
    std::unique_ptr<TrackInfo> track(createTrackInfo(1));
    QMainWindow *raceWindow = openWindow();
    auto *race = new GLWidget(&settings, track.get(), false, raceWindow);
    raceWindow->setCentralWidget(race);
    // Past the count at the start and go's second: the frames of a race under way.
    settle(1000 + 4000);
    // The world stands still from here: only frames are drawn.
    for (QTimer *timer : race->findChildren<QTimer *>())
        timer->stop();
    // The race screen with everything on it (the rimmed texts, the speed, the captions, the
    // lap count and the map) against the same frame with the handset's three plain texts,
    // in turns, so that both meet the same machine.
    Figures full, handsetTexts;
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        race->useRaceTexts(GLWidget::RaceTexts::all);
        const Figures a = drawFrames(race, frames / rounds);
        race->useRaceTexts(GLWidget::RaceTexts::specified);
        const Figures b = drawFrames(race, frames / rounds);
        full.msPerFrame += a.msPerFrame / rounds;
        full.allocationsPerFrame += a.allocationsPerFrame / rounds;
        handsetTexts.msPerFrame += b.msPerFrame / rounds;
        handsetTexts.allocationsPerFrame += b.allocationsPerFrame / rounds;
    }
    delete raceWindow;

    QMainWindow *plainWindow = openWindow();
    auto *plain = new TextsOnlyView(plainWindow);
    plainWindow->setCentralWidget(plain);
    settle(200);
    const Figures textsOnly = drawFrames(plain, frames);
    delete plainWindow;

    std::printf("frames drawn: %d of each, 800 x 480\n", frames);
    std::printf("race frame: %.3f ms, %.1f allocations\n", full.msPerFrame, full.allocationsPerFrame);
    std::printf("race frame with the handset's three plain texts alone: %.3f ms, %.1f allocations\n",
                handsetTexts.msPerFrame, handsetTexts.allocationsPerFrame);
    std::printf("ratio of times: %.2f for the rimmed texts, the speed, the captions, the lap count and the map\n",
                full.msPerFrame / handsetTexts.msPerFrame);
    std::printf("clear and texts only: %.3f ms, %.1f allocations\n", textsOnly.msPerFrame,
                textsOnly.allocationsPerFrame);
    std::printf("ratio of times: %.2f; allocations added by the 36 models: %.1f per frame\n",
                full.msPerFrame / textsOnly.msPerFrame,
                full.allocationsPerFrame - textsOnly.allocationsPerFrame);
    return 0;
}
