#pragma once

// A race opened as the settings screen opens one, and a look at its insides.
#include "app/carsettings.h"
#include "app/trackinfo.h"
#include "game/glwidget.h"
#include "gameviewprobe.h"

#include <btBulletDynamicsCommon.h>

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
                        const EngineSoundParts &sound = EngineSoundParts())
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

} // namespace
