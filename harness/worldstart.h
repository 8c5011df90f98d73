#pragma once

// The world as a race starts it, for the checks of the view's world and of the world alone:
// where the chassis and the crates begin, how two places are compared, and the tunings a
// world is checked to be built from.
#include "world/carsettings.h"
#include "world/trackinfo.h"

#include <btBulletDynamicsCommon.h>

#include <QtTest>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(CarSettings)

namespace {

// The chassis's start: the track's start position, turned about +y by the record's heading.
inline btTransform chassisStart(int trackNumber)
{
    std::unique_ptr<TrackInfo> track(createTrackInfo(trackNumber));
    btTransform start;
    start.setIdentity();
    start.setRotation(btQuaternion(btVector3(0, 1, 0), float(double(track->startHeading * 180.0f) / M_PI)));
    start.setOrigin(track->startPosition);
    return start;
}

inline btVector3 crateStart(int i)
{
    return btVector3(10, float(1.5 + 2.0001 * i), 40);
}

inline bool sameTransform(const btTransform &a, const btTransform &b)
{
    if ((a.getOrigin() - b.getOrigin()).length() >= 1e-5f)
        return false;
    for (int row = 0; row < 3; ++row)
        if ((a.getBasis()[row] - b.getBasis()[row]).length() >= 1e-5f)
            return false;
    return true;
}

inline float horizontalDistance(const btVector3 &a, const btVector3 &b)
{
    return std::hypot(a.x() - b.x(), a.z() - b.z());
}

// The columns "track" and "tuning", and three rows to build a world from: the defaults on
// Track 1, the box below the centre of mass on Track 2, and front and rear set apart on
// Track 3.
inline void addTuningRows(const CarSettings &defaults)
{
    QTest::addColumn<int>("track");
    QTest::addColumn<CarSettings>("tuning");

    QTest::newRow("defaults applied") << 1 << defaults;
    CarSettings below = defaults;
    below.massPosition = -1;
    QTest::newRow("box below the centre of mass, Track 2") << 2 << below;
    CarSettings distinct = defaults;
    distinct.chassisMass = 1200;
    distinct.suspensionRestLengthFront = 1;
    distinct.suspensionRestLengthRear = 2;
    distinct.suspensionStiffnessFront = 30;
    distinct.suspensionStiffnessRear = 10;
    distinct.suspensionDampingFront = 3;
    distinct.suspensionDampingRear = 1;
    distinct.suspensionCompressionFront = 5;
    distinct.suspensionCompressionRear = 2;
    distinct.frictionFront = 900;
    distinct.frictionRear = 800;
    distinct.rollInfluence = 1;
    QTest::newRow("front and rear set apart, Track 3") << 3 << distinct;
}

} // namespace
