#include "controls/keyboardtilt.h"

#include <algorithm>
#include <cmath>

namespace {

// From the full tilt at walking pace down to `fastTilt` at 80 km/h, evenly in between.
float tiltFallingWithSpeed(float speedKmh, float fastTilt)
{
    const float walkingPace = 10.0f, fast = 80.0f;
    const float fullTilt = 500.0f;
    const float along = std::clamp((std::fabs(speedKmh) - walkingPace) / (fast - walkingPace), 0.0f, 1.0f);
    return fullTilt + (fastTilt - fullTilt) * along;
}

} // namespace

float fullKeyboardTilt(float speedKmh)
{
    return tiltFallingWithSpeed(speedKmh, 200.0f);
}

float fullStickTilt(float speedKmh)
{
    return tiltFallingWithSpeed(speedKmh, 100.0f);
}

float keyboardTiltTarget(bool leftHeld, bool rightHeld, float speedKmh)
{
    if (leftHeld == rightHeld)
        return 0.0f;
    const float tilt = fullKeyboardTilt(speedKmh);
    return leftHeld ? tilt : -tilt;
}

float approachTilt(float reading, float target, double seconds)
{
    const double timeConstant = 0.1;
    const double kept = std::exp(-std::max(seconds, 0.0) / timeConstant);
    return float(double(target) + (double(reading) - double(target)) * kept);
}
