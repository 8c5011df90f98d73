// The drive tick: tilt and keys become the truck's controls, and the world takes its step
// when the clock has come for it. Also the reset of the "r" key and the righting of "u".
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "controls/drivecontrols.h"
#include "race/framepacer.h"
#include "world/raceworld.h"

#include <QTimer>

void GLWidget::paivita()
{
    // A paused race neither steps nor draws; it only listens for the button that goes on.
    if (pause->paused()) {
        pollWhilePaused();
        return;
    }
    const qint64 now = driveTick.tickClock();
    readControls(now);
    driveTick.lastTick = now;

    // A frame only when the display is ready for the next one; ticks in between only
    // read the controls and step the world.
    if (driveTick.framePacer.frameDue(now))
        update();

    // Fixed steps of 1/60 s, as many as the wall clock is due for: after a stall the world
    // catches up within this tick, and the frame above shows where it got to.
    while (world && driveTick.stepPacer.stepDue(now))
        stepWorld();
    scheduleNextTick(now);
}

// The controls held now, the world's step with them, and the poses and the lap gates at the
// new place. The controls go in before the step, so that a key acts on the very next step
// rather than on the one after it.
void GLWidget::stepWorld()
{
    DrivePowers powers;
    powers.engine = carSettings->enginePower;
    powers.brake = carSettings->brakePower;
    powers.rolling = world->rollingBrake();
    // Through the count the truck stands on its brakes whatever is held, as "p" holds it;
    // it steers freely.
    const DriveKeys held{false, true, false};
    const DriveKeys keys = countdown.waiting() ? held : controls.driveKeys();
    const DriveControls drive = driveControls(keys, world->speedKmh(), powers);
    VehicleDrive vehicleDrive;
    vehicleDrive.engineForce = drive.engineForce;
    vehicleDrive.frontBrake = drive.frontBrake;
    vehicleDrive.rearBrake = drive.rearBrake;
    vehicleDrive.steering = driveTick.steering;
    world->step(vehicleDrive);

    driveTick.takeStep(*world);
    if (countdown.waiting()) {
        countStep(driveTick.stepPacer.lastStepTime());
        return;
    }
    ghostStep();
    // The gates see every step's place, however many frames the display shows of it.
    timeLap(driveTick.currentPose.chassis.getOrigin(), driveTick.stepPacer.lastStepTime());
}

// The timer wakes the tick when the next step or the next frame falls due, whichever is
// first, and the event loop sleeps until then. A test that stopped the timer to run the
// ticks itself keeps it stopped.
void GLWidget::scheduleNextTick(qint64 now)
{
    if (!tickTimer->isActive())
        return;
    tickTimer->start(millisecondsUntil(now, driveTick.nextDue(world != nullptr)));
}

// Every body back to where the race started it, at rest; the lap clock runs on, but the
// lap's gates must be passed again. The next frames show the truck at the start, not
// sweeping back to it.
void GLWidget::resetTrack()
{
    lapTimer.clearGates();
    if (!world)
        return;
    world->reset();
    driveTick.holdPose(*world, true);
}

// The truck back on its wheels where it lies, at rest; everything else, the lap with its
// gates included, goes on as it was.
void GLWidget::rightTruck()
{
    if (!world)
        return;
    world->rightTruck();
    driveTick.holdPose(*world, true);
}
