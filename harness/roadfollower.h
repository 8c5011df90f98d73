#pragma once

// What a test driver knows of the road: the track's centre line, how far along it the truck
// has come (in loops, forward only counted forward), how far off it the truck has been,
// and on which side of the truck the road lies 16 units ahead.
#include "world/trackdesign.h"

#include <btBulletDynamicsCommon.h>

#include <QString>

#include <algorithm>
#include <vector>

namespace {

struct RoadFollower
{
    explicit RoadFollower(int track)
        : design(trackdesign::design(track)), road(trackdesign::centreLine(design, 2.0))
    {
    }

    // Where the truck is now: progress and the distance from the centre line, and the sine
    // of the angle from the truck's heading to the road ahead, positive to its +x side
    // (the right of the screen).
    float follow(const btTransform &place)
    {
        const btVector3 at = place.getOrigin();
        const trackdesign::RoadProbe probe = trackdesign::nearestOnRoad(road, at.x(), at.z());
        const double loop = double(road.size());
        if (started) {
            double step = probe.along - lastAlong;
            if (step < -loop / 2)
                step += loop;
            if (step > loop / 2)
                step -= loop;
            progress += step / loop;
        }
        started = true;
        lastAlong = probe.along;
        furthestOff = std::max(furthestOff, probe.distance);

        const trackdesign::Waypoint &ahead = road[(size_t(probe.along) + 8) % road.size()];
        const btVector3 toAhead = btVector3(float(ahead.x) - at.x(), 0, float(ahead.z) - at.z()).normalized();
        return toAhead.dot(place.getBasis().getColumn(0));
    }

    QString figures(double seconds) const
    {
        return QString("%1 laps of the road in %2 s, at most %3 off the centre line")
            .arg(progress, 0, 'f', 2).arg(seconds, 0, 'f', 1).arg(furthestOff, 0, 'f', 1);
    }

    const trackdesign::Design &design;
    const std::vector<trackdesign::Waypoint> road;
    bool started = false;
    double lastAlong = 0;
    double progress = 0;
    double furthestOff = 0;
};

} // namespace
