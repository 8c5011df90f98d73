#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <array>

// Where everything the frame draws stood after one step of the world: the chassis as the
// vehicle and the body hold it, the camera's point, the wheels and the crates. Frames draw
// a blend of the last two, so motion stays smooth on a display faster than the physics.
struct RacePose
{
    static constexpr int maxWheels = 4;
    static constexpr int maxCrates = 30;

    btTransform chassis = btTransform::getIdentity();      // the vehicle's chassis transform
    btQuaternion orientation = btQuaternion::getIdentity(); // the chassis body's orientation
    btVector3 camera = btVector3(0, 100, 0);                // the chassis motion state's origin
    int wheelCount = 0;
    std::array<btTransform, maxWheels> wheels;
    int crateCount = 0;
    std::array<btTransform, maxCrates> crates;
};

// The place a fraction of the way from one transform to the next: the origin along the
// straight line, the rotation along the shorter arc. 0 gives the first, 1 the second.
btTransform blendTransform(const btTransform &from, const btTransform &to, btScalar fraction);
btQuaternion blendRotation(const btQuaternion &from, const btQuaternion &to, btScalar fraction);

// Every part of two poses blended; the counts are the later pose's.
void blendPoses(const RacePose &from, const RacePose &to, btScalar fraction, RacePose &out);
