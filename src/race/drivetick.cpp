/*
 * Each step moves the current pose to the previous one, and a frame blends the two by the time
 * since that step. useClock must come before start and blendShown, which both read the clock.
 */
#include "race/drivetick.h"

#include "world/raceworld.h"

qint64 DriveTick::useClock(std::function<qint64()> clock)
{
    // The first clock replaces none, so 0 is returned.
    const qint64 before = tickClock ? tickClock() : 0;
    tickClock = std::move(clock);
    lastTick = tickClock();
    stepPacer.start(lastTick);
    framePacer.start(lastTick);
    return before;
}

void DriveTick::useRefreshRate(double hertz)
{
    framePacer.setRefreshRate(hertz);
    refreshRateChosen = true;
}

void DriveTick::start(std::optional<double> screenRefreshRate)
{
    lastTick = tickClock();
    stepPacer.start(lastTick);
    if (!refreshRateChosen && screenRefreshRate)
        framePacer.setRefreshRate(*screenRefreshRate);
    framePacer.start(lastTick);
}

void DriveTick::steerBy(float tilt)
{
    accelX = tilt;
    // A tilt of 100 gives -0.05.
    steering = float(-double(accelX) * 0.0005);
}

void DriveTick::takeStep(const RaceWorld &world)
{
    previousPose = currentPose;
    world.capturePose(currentPose);
}

void DriveTick::holdPose(const RaceWorld &world, bool cameraOverChassis)
{
    world.capturePose(currentPose);
    if (cameraOverChassis)
        currentPose.camera = currentPose.chassis.getOrigin();
    // Copied after the camera is moved, so the blend runs between equal poses.
    previousPose = currentPose;
}

const RacePose &DriveTick::blendShown()
{
    blendPoses(previousPose, currentPose, btScalar(stepPacer.sinceLastStep(tickClock())), shownPose);
    return shownPose;
}

qint64 DriveTick::nextDue(bool stepping) const
{
    qint64 next = framePacer.nextDue();
    // Without steps, only the next frame sets the wake-up.
    if (stepping)
        next = qMin(next, stepPacer.nextDue());
    return next;
}
