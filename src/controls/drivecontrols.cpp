#include "controls/drivecontrols.h"

DriveControls driveControls(const DriveKeys &keys, float forwardSpeedKmh, const DrivePowers &powers)
{
    DriveControls controls;
    const bool reversing = keys.back && !keys.forward && !keys.brake && forwardSpeedKmh < reverseBelowKmh;
    const bool braking = keys.brake || (keys.back && !reversing);
    if (keys.forward)
        controls.engineForce = powers.engine;
    else if (reversing && forwardSpeedKmh > -reverseTopKmh)
        controls.engineForce = -reverseShare * powers.engine;
    // The library brakes a wheel only while its engine force is 0, so "w" with a brake key
    // still drives.
    if (braking)
        controls.rearBrake = powers.brake;
    else if (!keys.forward && !reversing)
        controls.rearBrake = controls.frontBrake = powers.rolling;
    return controls;
}
