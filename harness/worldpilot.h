#pragma once

// A test driver that races the world alone, without a view, as the autopilot races a view: the
// same decisions from the same places, so the same steps of the world and the same laps.
#include "roadfollower.h"
#include "worlddriver.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct WorldLap
{
    int elapsedBeforeMs = 0;  // the lap clock at the step before the one that completed the lap
    int elapsedAfterMs = 0;   // and at that step, once it has
    int lapMs = 0;            // the lap's time
    int bestLapMs = 0;        // the best lap after it
    long step = 0;            // the step that completed it
    double progress = 0;      // how far round the road the truck had come by then
};

// The autopilot's decisions (autopilot.h) with the world alone: the tilt that aims the truck at
// the road a few waypoints ahead, and "w" held up to 60 km/h (or another cruising speed),
// decided before every step from go on, after the count that a race's view stands first.
struct WorldPilot
{
    explicit WorldPilot(int track) : drive(track), road(track)
    {
        drive.standCount();
        road.follow(drive.chassis());
    }

    void step()
    {
        if (beforeStep)
            beforeStep();
        const float side = road.follow(drive.chassis());
        drive.accelX = float(qRound(std::max(-500.0f, std::min(500.0f, -side * 1500.0f))));
        drive.keys.forward = drive.world->speedKmh() < cruiseKmh;
        WorldLap event;
        event.elapsedBeforeMs = drive.laps.lapClock.elapsedMs(drive.stepTime());
        if (!drive.step())
            return;
        event.elapsedAfterMs = drive.laps.lapClock.elapsedMs(drive.stepTime());
        event.lapMs = *drive.lapMs;
        event.bestLapMs = drive.laps.bestLapMs.value_or(0);
        event.step = drive.steps;
        event.progress = road.progress;
        laps.push_back(event);
    }

    // Drives until the condition holds or `seconds` more of steps have passed.
    bool driveUntil(const std::function<bool()> &done, double seconds)
    {
        for (long i = std::lround(seconds * 60); i > 0; --i) {
            if (done())
                return true;
            step();
        }
        return done();
    }

    QString figures() const { return road.figures(drive.steps / 60.0); }

    WorldDriver drive;
    RoadFollower road;
    std::function<void()> beforeStep;
    std::vector<WorldLap> laps;
    float cruiseKmh = 60;
};

} // namespace
