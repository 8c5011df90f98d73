#pragma once

#include "race/framepacer.h"
#include "race/steppacer.h"
#include "world/racepose.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class RaceWorld;

// What the drive tick keeps from one tick to the next: the race's clock and when the last
// tick read it, when the next step of the world and the next frame fall due, the last two
// steps' poses and the one the last frame drew, and the tilt reading with the steering it
// gives. Frames come at most once per display refresh, and between two steps of the world
// they draw everything blended from the step before to the last one.
struct DriveTick
{
    // Another clock from now on; both pacers start again from its reading. Returns what the
    // old clock read at the switch, for the clocks that run on beside it.
    qint64 useClock(std::function<qint64()> clock);
    // A rate of the caller's choosing, kept over the screen's.
    void useRefreshRate(double hertz);
    // The race's clock starts now: the first step is due 1/60 s from here and the first frame
    // at once, paced to the screen's refresh rate where the screen gives one and no rate was
    // chosen.
    void start(std::optional<double> screenRefreshRate);

    // The tilt read at this tick, and the front wheels' steering angle it gives.
    void steerBy(float tilt);

    // The poses at a step of the world: the last one becomes the one before.
    void takeStep(const RaceWorld &world);
    // The next frames draw the bodies where they now are, without sweeping there from the
    // last step's places; the camera too, over the chassis, when asked.
    void holdPose(const RaceWorld &world, bool cameraOverChassis);
    // Everything where it stands at this moment, between the last two steps.
    const RacePose &blendShown();

    // When the timer should wake the tick: the next frame, or the next step if sooner.
    qint64 nextDue(bool stepping) const;

    std::function<qint64()> tickClock;
    qint64 lastTick = 0;
    StepPacer stepPacer;
    FramePacer framePacer;
    bool refreshRateChosen = false;  // a test's rate, kept over the screen's
    RacePose previousPose;
    RacePose currentPose;
    RacePose shownPose;  // what the last frame drew

    float accelX = 0.0f;    // the tilt reading
    float steering = 0.0f;  // the front wheels' angle from it
};
