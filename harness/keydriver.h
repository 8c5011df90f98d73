#pragma once

// A test driver at a desktop keyboard who plays as a person does. Every 150 ms it looks at
// what the race's screen shows a player, and nothing else: where the truck is and which way
// it faces (the map's dot), the road ahead (the map's line and the picture), and the speed
// (the text at the top right, in whole km/h). Then it holds or lets go of "w", Down, Left and
// Right, the only keys it has: no analog values. It keeps "w" held as a player does, steers
// for a point of the road ahead (further ahead the faster it goes), lets go of "w" and brakes
// when the road has swung far off the nose, backs out of a wall it has driven into, and
// presses "u" when the truck lies on its side.
#include "race.h"

#include "overlay/racetexts.h"
#include "world/trackdesign.h"

#include <cmath>
#include <vector>

namespace {

struct KeyDriver
{
    KeyDriver(Race &race, int track)
        : race(race), design(trackdesign::design(track)), road(trackdesign::centreLine(design, 4.0))
    {
    }

    // The speed as the screen writes it.
    int speedShown() const
    {
        return speedText(float(GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour())).split(' ')[0].toInt();
    }

    // How far round the road the nearest point is, in waypoints.
    double alongRoad(const btVector3 &at) const { return trackdesign::nearestOnRoad(road, at.x(), at.z()).along; }

    const trackdesign::Waypoint &ahead(double along, double units) const
    {
        const long n = long(road.size());
        return road[size_t((long(along) + long(std::lround(units / 4.0))) % n)];
    }

    void hold(bool &held, bool want, int key, const QString &text)
    {
        if (want != held)
            race.key(want ? QEvent::KeyPress : QEvent::KeyRelease, key, text, false);
        held = want;
    }

    void tap(int key, const QString &text)
    {
        race.key(QEvent::KeyPress, key, text, false);
        race.key(QEvent::KeyRelease, key, text, false);
    }

    // One look at the screen and what the hands do about it.
    void decide()
    {
        const btTransform place = race.place(race.chassis());
        const btVector3 at = place.getOrigin();
        const btVector3 nose = place.getBasis().getColumn(2);
        const btVector3 up = place.getBasis().getColumn(1);
        const int speed = speedShown();
        const double along = alongRoad(at);

        // On its side or roof: "u", and count it.
        if (up.y() < 0.3f) {
            tap(Qt::Key_U, "u");
            ++resets;
            stuckLooks = 0;
            return;
        }
        // Nosed into something: back out for a second, the wheel the other way.
        if (backingLooks > 0) {
            --backingLooks;
            hold(forward, false, Qt::Key_W, "w");
            hold(back, true, Qt::Key_Down, QString());
            hold(left, backTurnLeft, Qt::Key_Left, QString());
            hold(right, !backTurnLeft, Qt::Key_Right, QString());
            return;
        }
        stuckLooks = forward && speed < 3 ? stuckLooks + 1 : 0;

        // The point of the road it aims at lies further ahead the faster it goes.
        const double look = lookBase + lookPerKmh * speed;
        const trackdesign::Waypoint &target = ahead(along, look);
        const btVector3 toTarget = btVector3(float(target.x) - at.x(), 0, float(target.z) - at.z());
        const double heading = std::atan2(double(nose.x()), double(nose.z()));
        const double bearing = std::atan2(double(toTarget.x()), double(toTarget.z()));
        // Positive: the road lies to the truck's right (its +x side), on the right of the screen.
        const double off = std::remainder(bearing - heading, 2 * M_PI);

        if (stuckLooks >= 14) {
            backingLooks = 7;
            // Backing with the wheel to the left swings the nose to the right.
            backTurnLeft = off > 0;
            stuckLooks = 0;
            return;
        }

        hold(left, off < -steerDeadBand, Qt::Key_Left, QString());
        hold(right, off > steerDeadBand, Qt::Key_Right, QString());

        // "w" held, as a player holds it, but not while the road ahead swings well away
        // from the nose; swung away at speed, Down brakes.
        hold(forward, std::fabs(off) < liftAngle, Qt::Key_W, "w");
        hold(back, std::fabs(off) > brakeAngle && speed > brakeAboveKmh, Qt::Key_Down, QString());
    }

    // Drives, looking every 150 ms, until a lap is done or `seconds` have passed.
    bool driveLap(double seconds)
    {
        const int laps = GameViewProbe::lapsCompleted(race.view);
        const int ticksPerLook = 9;
        for (long tick = 0; tick < std::lround(seconds * 60); ++tick) {
            if (tick % ticksPerLook == 0)
                decide();
            race.run(1.0 / 60);
            const btVector3 at = race.position();
            const double off = trackdesign::nearestOnRoad(road, at.x(), at.z()).distance;
            furthestOff = std::max(furthestOff, off);
            if (off > design.roadWidth / 2)
                offRoadSeconds += 1.0 / 60;
            if (GameViewProbe::lapsCompleted(race.view) > laps)
                return true;
        }
        return false;
    }

    Race &race;
    const trackdesign::Design &design;
    const std::vector<trackdesign::Waypoint> road;

    // How the driver drives.
    double lookBase = 14, lookPerKmh = 0.15, steerDeadBand = 0.06;  // units, units per km/h, radians
    double liftAngle = 0.6, brakeAngle = 1.0, brakeAboveKmh = 30;

    bool forward = false, back = false, left = false, right = false;
    int stuckLooks = 0, backingLooks = 0;
    bool backTurnLeft = false;
    int resets = 0;
    double furthestOff = 0;     // from the centre line, in world units
    double offRoadSeconds = 0;  // with the truck's centre beyond the road's edge
};

} // namespace
