#pragma once

// The tests' one look inside a race: the game view's private state, read (and at times set)
// as a test needs it.
#include "records/racerecords.h"
#include "race/glwidget.h"
#include "world/raceworld.h"

#include <btBulletDynamicsCommon.h>

#include <QPushButton>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

struct GameViewProbe
{
    static bool forwardHeld(const GLWidget *view) { return view->controls.forwardHeld(); }
    static bool brakeHeld(const GLWidget *view) { return view->controls.brakeHeld(); }
    static bool backHeld(const GLWidget *view) { return view->controls.held(Control::Back); }
    static const RaceControls &controls(const GLWidget *view) { return view->controls; }
    static bool closeShown(const GLWidget *view) { return view->closeShown; }
    static bool touchControlsShown(const GLWidget *view) { return view->touch.controlsShown(); }
    static QPushButton *closeButton(const GLWidget *view) { return view->closeButton; }
    static QTimer *tickTimer(const GLWidget *view) { return view->tickTimer; }
    // The first frame is on the screen, and what the race starts after it has started.
    static bool startedInFull(const GLWidget *view) { return view->start.inFull; }
    static QTimer *rateTimer(const GLWidget *view) { return view->rateTimer; }
    static bool lapClockRunning(const GLWidget *view) { return view->lapTimer.lapClock.isValid(); }
    // The count at the start: what it shows as the next frame reads the clock, and whether the
    // truck is still held, waiting for the step that reaches go.
    static QString countText(const GLWidget *view) { return view->countdown.text(view->driveTick.tickClock()); }
    static bool countWaiting(const GLWidget *view) { return view->countdown.waiting(); }
    static const float *projection(const GLWidget *view) { return view->projectionMatrix; }
    // The running lap's gates: every one passed or missed (only the finish ahead), and how
    // many passed.
    static bool lapGatesVisited(const GLWidget *view) { return view->lapTimer.gates.allVisited(); }
    static int gatesPassed(const GLWidget *view)
    {
        const std::vector<GateState> &states = view->lapTimer.gates.states();
        return int(std::count(states.begin(), states.end(), GateState::passed));
    }
    static bool lapMissed(const GLWidget *view) { return view->lapTimer.gates.missed(); }
    static const LapTimer &lapTimer(const GLWidget *view) { return view->lapTimer; }
    // The split the next frame shows: the lap against the record at the gate just passed.
    static std::optional<int> splitShown(const GLWidget *view) { return view->overlayFrame().splitMs; }
    static std::optional<int> bestLapMs(const GLWidget *view) { return view->lapTimer.bestLapMs; }
    static void setBestLapMs(GLWidget *view, int ms) { view->lapTimer.bestLapMs = ms; }
    // The lap clock and the frame-rate clock as the next frame reads them.
    static int lapElapsedMs(const GLWidget *view) { return view->lapTimer.lapClock.elapsedMs(view->driveTick.tickClock()); }
    static int fpsElapsedMs(const GLWidget *view) { return view->overlay->fpsClock().elapsedMs(view->driveTick.tickClock()); }
    static int frameCount(const GLWidget *view) { return view->overlay->frameCount(); }
    static int lapsCompleted(const GLWidget *view) { return view->lapTimer.lapsCompleted; }
    static bool mapShown(const GLWidget *view) { return view->overlay->mapShown(); }
    static double frameRateShown(const GLWidget *view) { return view->overlay->frameRateShown(); }
    // Every gate of the running lap passed, as driving through them would: the finish ends a lap.
    static void passGates(GLWidget *view)
    {
        for (int i = 0; i < view->lapTimer.gates.count(); ++i)
            view->lapTimer.gates.pass(i);
    }
    static bool hasWorld(const GLWidget *view) { return view->world != nullptr; }
    static bool ticking(const GLWidget *view) { return view->tickTimer->isActive(); }
    static const CarSettings *carSettings(const GLWidget *view) { return view->carSettings; }
    static const TrackInfo *trackInfo(const GLWidget *view) { return view->trackInfo; }
    static bool audioEnabled(const GLWidget *view) { return view->audioEnabled; }
    // The chassis's point the camera follows: high above the origin until the world's first step.
    static QVector<float> camera(const GLWidget *view)
    {
        if (!view->world)
            return {0.0f, 100.0f, 0.0f};
        return {view->world->carX(), view->world->carY(), view->world->carZ()};
    }
    static GLuint program(const GLWidget *view) { return view->program; }
    static QVector<GLint> uniformLocations(const GLWidget *view)
    {
        return {view->matrixLocation, view->projectionLocation, view->scaleLocation};
    }

    // The track's record and its ghost.
    static std::optional<int> recordMs(const GLWidget *view) { return view->records->recordMs(); }
    static bool recordsRead(const GLWidget *view) { return view->records->recordsRead(); }
    static bool racesAGhost(const GLWidget *view) { return view->records->racesAGhost(); }

    // The race itself.
    static void tick(GLWidget *view) { view->paivita(); }
    static bool paused(const GLWidget *view) { return view->pause->paused(); }
    // Two races side by side take the keyboard, and the focus with it, from each other: a
    // test that races both keeps them racing unfocused.
    static void raceUnfocused(GLWidget *view) { view->pause->followFocus(false); }
    static const RaceWorld *raceWorld(const GLWidget *view) { return view->world.get(); }
    static btDiscreteDynamicsWorld *world(const GLWidget *view) { return view->world ? view->world->dynamicsWorld() : nullptr; }
    static btRaycastVehicle *vehicle(const GLWidget *view) { return view->world ? view->world->vehicle() : nullptr; }
    static btRigidBody *chassis(const GLWidget *view) { return view->world ? view->world->carChassis() : nullptr; }
    static btRigidBody *trackBody(const GLWidget *view) { return view->world ? view->world->trackBody() : nullptr; }
    static const QList<btRigidBody *> &crates(const GLWidget *view)
    {
        static const QList<btRigidBody *> none;
        return view->world ? view->world->crates() : none;
    }
    static QVector<ObjModel *> models(const GLWidget *view)
    {
        return {view->trackModel, view->truckModel, view->wheelModel, view->crateModel};
    }
    static float accelX(const GLWidget *view) { return view->driveTick.accelX; }
    static float steering(const GLWidget *view) { return view->driveTick.steering; }
    static bool keyboardSteering(const GLWidget *view) { return view->controls.steering() == Steering::Keys; }
    static bool accelerometerSteers(const GLWidget *view) { return view->controls.steering() == Steering::Accelerometer; }
    static bool padTiltSteers(const GLWidget *view) { return view->controls.steering() == Steering::PadTilt; }
    static Holding holding(const GLWidget *view) { return view->controls.holding(); }
    // The tilt sensor: one of the test's own making, and how long each tick waits for it.
    static void useSensor(GLWidget *view, std::function<bool(float &)> sensor) { view->controls.useSensor(std::move(sensor)); }
    static void useSensorPatience(GLWidget *view, std::chrono::nanoseconds patience)
    {
        view->controls.useSensorPatience(patience);
    }
    static const RacePose &shownPose(const GLWidget *view) { return view->driveTick.shownPose; }
    static const RacePose &previousPose(const GLWidget *view) { return view->driveTick.previousPose; }
    static const RacePose &currentPose(const GLWidget *view) { return view->driveTick.currentPose; }
    // The lap gates for where the chassis stands, at this moment of the race's clock, as a
    // step of the world runs them.
    static void runGates(GLWidget *view)
    {
        view->timeLap(view->world->vehicle()->getChassisWorldTransform().getOrigin(), view->driveTick.tickClock());
    }
    // The next frames draw the bodies where the test has just put them, not where the last
    // steps left them.
    static void holdPose(GLWidget *view) { view->driveTick.holdPose(*view->world, false); }
};
