// The start of each track as the game's own camera shows it: `gallery <outdir>` opens a race
// on every track the way "Apply" does, with the default tuning, lets the truck settle on its
// wheels through the count at the start and the second of "go" after it, and saves the frame
// as track1.png, track2.png and track3.png. It
// runs on an 800 x 480 display with DejaVu Sans as the default font, as the pictures were taken.
#include "world/carsettings.h"
#include "windows/glpaintengine.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "pictures/pinned.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <outdir>\n");
        return 2;
    }
    // The pictures are of the handset's screen, unscaled.
    if (!picturesPinned("gallery", QSize(800, 480)))
        return 1;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "gallery: cannot make %s\n", argv[1]);
        return 1;
    }

    for (int number = 1; number <= 3; ++number) {
        CarSettings settings;
        std::unique_ptr<TrackInfo> track(createTrackInfo(number));
        QMainWindow *window = new QMainWindow;
        window->resize(800, 480);
        window->showFullScreen();
        GLWidget *view = new GLWidget(&settings, track.get(), false, window);
        view->resize(800, 480);
        window->setCentralWidget(view);

        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 4500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        view->repaint();
        const QImage frame = view->grabFrameBuffer();
        delete window;

        const QString path = out.filePath(QStringLiteral("track%1.png").arg(number));
        if (frame.isNull() || !frame.save(path)) {
            std::fprintf(stderr, "gallery: no frame saved to %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
