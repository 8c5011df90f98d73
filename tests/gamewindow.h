#pragma once

// A race opened as the settings screen opens one, and a look at its insides.
#include "app/carsettings.h"
#include "app/trackinfo.h"
#include "game/glwidget.h"

#include <btBulletDynamicsCommon.h>

#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

struct GameViewProbe
{
    static bool forwardHeld(const GLWidget *view) { return view->forwardHeld; }
    static bool brakeHeld(const GLWidget *view) { return view->brakeHeld; }
    static bool backHeld(const GLWidget *view) { return view->backHeld; }
    static bool closeShown(const GLWidget *view) { return view->closeShown; }
    static QPushButton *closeButton(const GLWidget *view) { return view->closeButton; }
    static QTimer *tickTimer(const GLWidget *view) { return view->tickTimer; }
    static QTimer *rateTimer(const GLWidget *view) { return view->rateTimer; }
    static bool lapClockRunning(const GLWidget *view) { return view->lapClock.isValid(); }
    static const float *projection(const GLWidget *view) { return view->projectionMatrix; }
    static bool checkpointPassed(const GLWidget *view) { return view->checkpointPassed; }
    static std::optional<int> bestLapMs(const GLWidget *view) { return view->bestLapMs; }
    static void setBestLapMs(GLWidget *view, int ms) { view->bestLapMs = ms; }
    // The lap clock and the frame-rate clock as the next frame reads them.
    static int lapElapsedMs(const GLWidget *view) { return view->lapClock.elapsedMs(view->tickClock()); }
    static int fpsElapsedMs(const GLWidget *view) { return view->fpsClock.elapsedMs(view->tickClock()); }
    static int frameCount(const GLWidget *view) { return view->frameCount; }
    static int lapsCompleted(const GLWidget *view) { return view->lapsCompleted; }
    static bool mapShown(const GLWidget *view) { return view->mapShown; }
    static double frameRateShown(const GLWidget *view) { return view->frameRateShown; }
    static void passCheckpoint(GLWidget *view) { view->checkpointPassed = true; }
    static bool hasWorld(const GLWidget *view) { return view->dynamicsWorld != nullptr; }
    static QVector<float> camera(const GLWidget *view) { return {view->carX, view->carY, view->carZ}; }
    static GLuint program(const GLWidget *view) { return view->program; }
    static QVector<GLint> uniformLocations(const GLWidget *view)
    {
        return {view->matrixLocation, view->projectionLocation, view->scaleLocation};
    }

    // The race itself.
    static void tick(GLWidget *view) { view->paivita(); }
    static btDiscreteDynamicsWorld *world(const GLWidget *view) { return view->dynamicsWorld; }
    static btRaycastVehicle *vehicle(const GLWidget *view) { return view->vehicle; }
    static btRigidBody *chassis(const GLWidget *view) { return view->carChassis; }
    static const QList<btRigidBody *> &crates(const GLWidget *view) { return view->crates; }
    static QVector<ObjModel *> models(const GLWidget *view)
    {
        return {view->trackModel, view->truckModel, view->wheelModel, view->crateModel};
    }
    static float accelX(const GLWidget *view) { return view->accelX; }
    static float steering(const GLWidget *view) { return view->steering; }
    static bool keyboardSteering(const GLWidget *view) { return view->keyboardSteering; }
    static const IioAccelerometer *iioAccelerometer(const GLWidget *view) { return view->iioAccelerometer.get(); }
    static const RacePose &shownPose(const GLWidget *view) { return view->shownPose; }
    static const RacePose &previousPose(const GLWidget *view) { return view->previousPose; }
    static const RacePose &currentPose(const GLWidget *view) { return view->currentPose; }
    // The lap gates for where the chassis stands, at this moment of the race's clock, as a
    // step of the world runs them.
    static void runGates(GLWidget *view)
    {
        view->timeLap(view->vehicle->getChassisWorldTransform().getOrigin(), view->tickClock());
    }
    // The next frames draw the bodies where the test has just put them, not where the last
    // steps left them.
    static void holdPose(GLWidget *view)
    {
        view->capturePose(view->currentPose);
        view->previousPose = view->currentPose;
    }
};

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
        return QTest::qWaitForWindowExposed(window)
            && QTest::qWaitFor([this] { return GameViewProbe::tickTimer(view)->isActive(); });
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
