#include "world/racepose.h"

#include <algorithm>

btQuaternion blendRotation(const btQuaternion &from, const btQuaternion &to, btScalar fraction)
{
    // q and -q are the same turn; blending towards the nearer one keeps a body from
    // spinning the long way round between two steps.
    const btQuaternion target = from.dot(to) < 0 ? -to : to;
    if (fraction <= 0)
        return from;
    if (fraction >= 1 || from == to)
        return target;
    return from.slerp(target, fraction).normalized();
}

btTransform blendTransform(const btTransform &from, const btTransform &to, btScalar fraction)
{
    // At either end, and for a body that did not move between the steps, the step's own
    // transform, bit for bit, not one rebuilt from a quaternion: a body at rest stands still
    // in every frame, to the last bit of its matrix.
    if (fraction <= 0)
        return from;
    if (fraction >= 1 || (from.getOrigin() == to.getOrigin() && from.getBasis() == to.getBasis()))
        return to;
    btTransform out;
    out.setOrigin(from.getOrigin().lerp(to.getOrigin(), fraction));
    out.setRotation(blendRotation(from.getRotation(), to.getRotation(), fraction));
    return out;
}

void blendPoses(const RacePose &from, const RacePose &to, btScalar fraction, RacePose &out)
{
    fraction = std::clamp(fraction, btScalar(0), btScalar(1));
    out.chassis = blendTransform(from.chassis, to.chassis, fraction);
    out.orientation = blendRotation(from.orientation, to.orientation, fraction);
    out.camera = from.camera.lerp(to.camera, fraction);
    out.wheelCount = to.wheelCount;
    for (int i = 0; i < to.wheelCount; ++i)
        out.wheels[i] = i < from.wheelCount ? blendTransform(from.wheels[i], to.wheels[i], fraction)
                                            : to.wheels[i];
    out.crateCount = to.crateCount;
    for (int i = 0; i < to.crateCount; ++i)
        out.crates[i] = i < from.crateCount ? blendTransform(from.crates[i], to.crates[i], fraction)
                                            : to.crates[i];
}
