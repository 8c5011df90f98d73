#pragma once

// A test driver who takes no notice of the road: "w" held the whole way, and the tilt that
// aims the truck straight at the next gate it has to pass, over grass, hills and all. A
// truck left on its side or roof is put back on its wheels, as a player would press "u".
// The world alone, stepped at the game's 1/60 s, with the gates run at every step.
#include "worlddriver.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct GrassDriver
{
    // `aimAt` gives the point to drive for at this moment of the lap.
    GrassDriver(int track, std::function<btVector3(const WorldDriver &)> aimAt)
        : drive(track), aimAt(std::move(aimAt))
    {
    }

    void step()
    {
        const btTransform place = drive.chassis();
        btVector3 to = aimAt(drive) - place.getOrigin();
        to.setY(0);
        if (to.length2() > 1e-6f)
            to.normalize();
        const btVector3 right = place.getBasis().getColumn(0);
        const btVector3 nose = place.getBasis().getColumn(2);
        float side = to.dot(right);
        // A target behind the truck: the full lock towards it, not the small one its sine says.
        if (to.dot(nose) < 0)
            side = side < 0 ? -1.0f : 1.0f;
        drive.accelX = float(qRound(std::max(-500.0f, std::min(500.0f, -side * 1500.0f))));
        drive.keys.forward = true;
        if (drive.step())
            laps.push_back(*drive.lapMs);
        // Lying on its side or its roof for a second: back on its wheels.
        const bool upright = place.getBasis().getColumn(1).y() > 0.3f;
        lyingSteps = upright ? 0 : lyingSteps + 1;
        if (lyingSteps >= 60) {
            drive.world->rightTruck();
            lyingSteps = 0;
            ++rightings;
        }
    }

    // Drives until `laps` laps have counted or `seconds` of steps have passed.
    bool driveLaps(std::size_t count, double seconds)
    {
        for (long i = std::lround(seconds * 60); i > 0 && laps.size() < count; --i)
            step();
        return laps.size() >= count;
    }

    WorldDriver drive;
    std::function<btVector3(const WorldDriver &)> aimAt;
    std::vector<int> laps;  // the laps counted, in ms
    int lyingSteps = 0;
    int rightings = 0;
};

} // namespace
