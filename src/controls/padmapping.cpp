#include "controls/padmapping.h"

#include "controls/keyboardtilt.h"
#include "controls/padtilt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float axisFull = 32767.0f;
const float deadZone = 0.125f;

} // namespace

float stickShare(int axis)
{
    const float along = std::min(std::abs(axis) / axisFull, 1.0f);
    if (along <= deadZone)
        return 0.0f;
    const float share = (along - deadZone) / (1.0f - deadZone);
    return axis < 0 ? -share : share;
}

float stickTiltTarget(int axis, float speedKmh)
{
    return -stickShare(axis) * fullStickTilt(speedKmh);
}

float combinedTiltTarget(float keysTarget, float stickTarget, float speedKmh)
{
    const float full = std::max(fullKeyboardTilt(speedKmh), fullStickTilt(speedKmh));
    return std::clamp(keysTarget + stickTarget, -full, full);
}

bool triggerHeld(int axis)
{
    return axis >= 8192;
}

bool PadControls::operator==(const PadControls &other) const
{
    return drive == other.drive && brake == other.brake && reset == other.reset && restart == other.restart
        && leave == other.leave && pause == other.pause && stickX == other.stickX && tilt == other.tilt;
}

PadControls padControls(const PadInputs &inputs)
{
    PadControls controls;
    controls.drive = triggerHeld(inputs.rightTrigger) || inputs.south;
    controls.brake = triggerHeld(inputs.leftTrigger) || inputs.west;
    controls.reset = inputs.north;
    controls.restart = inputs.back;
    controls.leave = inputs.east;
    controls.pause = inputs.start;
    controls.stickX = inputs.leftX;
    if (inputs.hasAccel)
        controls.tilt = padTilt(inputs.accel);
    return controls;
}

PadControls mergePadControls(const PadControls &a, const PadControls &b)
{
    PadControls merged;
    merged.drive = a.drive || b.drive;
    merged.brake = a.brake || b.brake;
    merged.reset = a.reset || b.reset;
    merged.restart = a.restart || b.restart;
    merged.leave = a.leave || b.leave;
    merged.pause = a.pause || b.pause;
    merged.stickX = std::abs(b.stickX) > std::abs(a.stickX) ? b.stickX : a.stickX;
    merged.tilt = !a.tilt || (b.tilt && std::fabs(*b.tilt) > std::fabs(*a.tilt)) ? b.tilt : a.tilt;
    return merged;
}

PadControls mergedPadControls(const std::vector<PadInputs> &controllers)
{
    PadControls merged;
    for (const PadInputs &inputs : controllers)
        merged = mergePadControls(merged, padControls(inputs));
    return merged;
}
