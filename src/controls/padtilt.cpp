#include "controls/padtilt.h"

#include "device/iioaccelerometer.h"

#include <cmath>

std::optional<float> padTilt(const float accel[3])
{
    const double x = accel[0], y = accel[1], z = accel[2];
    const double felt = std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(felt) || felt < 0.1 * standardGravity)
        return std::nullopt;
    // The controller reads the ground's push, the handset gravity's pull: opposite ways.
    return float(-x / standardGravity * 1000.0);
}
