#pragma once

// A race's physics alone, without a view or a display: the world built from the real track
// model's mesh and the tuning "Defaults" gives, stepped at the game's fixed 1/60 s with the
// drive keys and the steering as the drive tick would hand them over, and the lap gates run
// at every step on the step's own time.
#include "controls/drivecontrols.h"
#include "gfx/modelparts.h"
#include "race/raceparts.h"
#include "world/carsettings.h"
#include "world/countdown.h"
#include "world/laptimer.h"
#include "world/raceworld.h"
#include "world/trackinfo.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// The tuning as "Defaults" and "Apply" hand it over: the sliders' whole numbers, so 0.4
// becomes 0, 2.3 becomes 2, 4.4 becomes 4 and 0.2 becomes 0.
inline CarSettings sliderDefaults()
{
    CarSettings settings;
    settings.suspensionRestLengthFront = 0;
    settings.suspensionRestLengthRear = 0;
    settings.rollInfluence = 0;
    settings.suspensionDampingFront = settings.suspensionDampingRear = 2;
    settings.suspensionCompressionFront = settings.suspensionCompressionRear = 4;
    return settings;
}

struct WorldDriver
{
    explicit WorldDriver(int trackNumber, const CarSettings &tuning = sliderDefaults())
        : track(createTrackInfo(trackNumber)), tuning(tuning)
    {
        ModelParts parts = makeModelParts(raceModelRecipes(*track).track);
        world = std::make_unique<RaceWorld>(tuning, *track, takeTrackCollision(parts));
        laps.useTrack(*track);
        laps.lapClock.start(0);
    }

    // The step's time on the race's clock: the steps fall due 1/60 s apart from its start,
    // and later by whatever the clock has run on without a step.
    qint64 stepTime() const { return waitedNs + steps * 1000000000LL / 60; }

    // The race's clock runs on without a step, as while the event loop is held up: the lap
    // clock sees the time pass, the world does not.
    void wait(double seconds) { waitedNs += std::llround(seconds * 1e9); }

    // One step with the keys held now, then the gates at the chassis's new place; true when
    // the step completed a lap.
    bool step()
    {
        DrivePowers powers;
        powers.engine = tuning.enginePower;
        powers.brake = tuning.brakePower;
        powers.rolling = world->rollingBrake();
        const DriveControls drive = driveControls(keys, world->speedKmh(), powers);
        VehicleDrive vehicleDrive;
        vehicleDrive.engineForce = drive.engineForce;
        vehicleDrive.frontBrake = drive.frontBrake;
        vehicleDrive.rearBrake = drive.rearBrake;
        vehicleDrive.steering = float(-double(accelX) * 0.0005);
        world->step(vehicleDrive);
        ++steps;
        lapMs = laps.timeLap(world->vehicle()->getChassisWorldTransform().getOrigin(), stepTime());
        return lapMs.has_value();
    }

    // The count at a race's start as the view stands it: the steps up to go on the brakes,
    // as "p" holds the truck, with whatever tilt is read; the lap begins at go.
    void standCount()
    {
        const DriveKeys held = keys;
        keys = DriveKeys{false, true, false};
        const qint64 go = stepTime() + countGoNs;
        while (stepTime() < go)
            step();
        keys = held;
        laps.beginLap(go);
    }

    void run(double seconds)
    {
        for (long i = std::lround(seconds * 60); i > 0; --i)
            step();
    }

    btTransform chassis() const { return world->vehicle()->getChassisWorldTransform(); }
    btVector3 position() const { return chassis().getOrigin(); }

    // Where a body's motion state holds it, as the frame reads it.
    static btTransform place(const btRigidBody *body)
    {
        btTransform transform;
        body->getMotionState()->getWorldTransform(transform);
        return transform;
    }

    std::unique_ptr<TrackInfo> track;
    CarSettings tuning;
    std::unique_ptr<RaceWorld> world;
    DriveKeys keys;
    float accelX = 0;  // the tilt reading, which steers as the handset's does
    LapTimer laps;
    std::optional<int> lapMs;  // the lap the last step completed
    long steps = 0;
    qint64 waitedNs = 0;
};

} // namespace
