#pragma once

// A race opened as the settings screen opens one, and a look at its insides.
#include "world/carsettings.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "gameviewprobe.h"
#include "softpipe.h"

#include <btBulletDynamicsCommon.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A race as the settings screen opens one: a full-screen window with the view inside.
struct GameWindow
{
    explicit GameWindow(bool audio = false, int trackNumber = 1, const CarSettings &tuning = CarSettings(),
                        const EngineSoundFactories &sound = EngineSoundFactories())
        : settings(tuning), track(createTrackInfo(trackNumber))
    {
        window = new QMainWindow;
        window->resize(800, 480);
        window->showFullScreen();
        window->setAttribute(Qt::WA_DeleteOnClose);
        view = new GLWidget(&settings, track.get(), audio, window, sound);
        view->resize(800, 480);
        window->setCentralWidget(view);
    }
    ~GameWindow() { delete window.data(); }

    bool waitUntilRunning()
    {
        // On a busy machine the window can be shown before its layout gives the view its
        // size: a race is running once the view fills its window and ticks.
        return QTest::qWaitForWindowExposed(window)
            && QTest::qWaitFor([this] { return GameViewProbe::tickTimer(view)->isActive(); })
            && QTest::qWaitFor([this] { return view->size() == window->size(); });
    }

    // Through the count at the start on the race's own clock, the monotonic one: go is 3 s
    // after the race began, and the lap clock runs from it.
    bool waitUntilGo()
    {
        return waitUntilRunning()
            && QTest::qWaitFor([this] { return GameViewProbe::lapClockRunning(view); }, 3000 + 10000);
    }

    // Keys and clicks go to the window, as the display server delivers them, so they
    // take the toolkit's own routes to the view.
    QWindow *handle() const { return window->windowHandle(); }
    QPoint inWindow(const QWidget *widget, QPoint point) const { return widget->mapTo(window, point); }

    void key(QEvent::Type type, int key, const QString &text, bool autoRepeat)
    {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QCoreApplication::sendEvent(handle(), &event);
    }

    CarSettings settings;
    std::unique_ptr<TrackInfo> track;
    QPointer<QMainWindow> window;
    GLWidget *view = nullptr;
};

// Where softpipe draws (the sanitizer build), a race's frame takes longer than the sound's sink
// holds sound, and a frame in the way of the engine sound's bus watch on the GUI thread, or of
// a test's timers, is heard or felt as a stall: there a test that listens to the sound as it
// passes has the race draw no frames after the one already due. That one is still drawn, for
// half a second under the sanitizers, and the world then catches up with the steps it held
// up: this returns once the event loop turns freely again, five turns running within a step's
// time each, and false if it never does. Elsewhere it changes nothing.
inline bool stopFramesWhereSoftpipeDraws(GLWidget *view)
{
    if (!drawsWithSoftpipe(view))
        return true;
    view->useRefreshRate(0.01);
    const int drawn = GameViewProbe::frameCount(view);
    if (!QTest::qWaitFor([view, drawn] { return GameViewProbe::frameCount(view) != drawn; }))
        return false;
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer turn;
    for (int free = 0; free < 5;) {
        if (waited.elapsed() > 30000)
            return false;
        turn.start();
        QTest::qWait(5);
        free = turn.elapsed() < 20 ? free + 1 : 0;
    }
    return true;
}

} // namespace
