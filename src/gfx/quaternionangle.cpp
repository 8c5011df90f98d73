#include "gfx/quaternionangle.h"

#include <algorithm>
#include <cmath>

float quaternionAngle(float w)
{
    return 2.0f * std::acos(std::min(1.0f, std::max(-1.0f, w)));
}

void quaternionAxis(float x, float y, float z, float w, float axis[3])
{
    const float sSquared = 1.0f - w * w;
    if (sSquared < 1.1920929e-06f) {
        axis[0] = 1.0f;
        axis[1] = 0.0f;
        axis[2] = 0.0f;
        return;
    }
    // The library multiplies by the reciprocal; so does the game, to the last bit.
    const float s = 1.0f / std::sqrt(sSquared);
    axis[0] = x * s;
    axis[1] = y * s;
    axis[2] = z * s;
}

float angleInDegrees(float radians)
{
    return float(double(radians) * 57.29577951308232);
}
