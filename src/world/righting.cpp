/*
 * Rebuilds a tipped chassis's transform from its heading alone, dropping pitch and roll.
 */
#include "world/righting.h"

#include <cmath>

btTransform rightedTransform(const btTransform &lying, float lift)
{
    const btMatrix3x3 &basis = lying.getBasis();
    const btVector3 nose = basis.getColumn(2);
    // Its length is the cosine of the nose's pitch, so under 0.2 means within about 11.5 degrees
    // of vertical.
    btVector3 heading(nose.x(), 0, nose.z());
    // Nose straight down: the roof faces forward; straight up: the roof faces backwards.
    if (heading.length() < 0.2f) {
        const btVector3 roof = basis.getColumn(1) * (nose.y() < 0 ? 1.0f : -1.0f);
        heading = btVector3(roof.x(), 0, roof.z());
    }
    // With x first, +z gives yaw 0 and +x gives pi/2, matching a turn about +y.
    const float yaw = std::atan2(heading.x(), heading.z());
    btTransform righted;
    righted.setRotation(btQuaternion(btVector3(0, 1, 0), yaw));
    righted.setOrigin(lying.getOrigin() + btVector3(0, lift, 0));
    return righted;
}
