#pragma once

// What a game controller's sticks, triggers and buttons mean in a race, with no library in
// sight: the numbers are the controller library's (see PadInputs).
#include "device/padinputs.h"

#include <optional>
#include <vector>

// The share of a full lean the left stick's sideways axis asks for, from -1 (full left) to 1
// (full right). A stick at rest rarely reads exactly 0, so the first eighth of its travel
// counts as centred; past it the share grows evenly to 1 at full deflection, with no jump at
// the edge of that dead zone.
float stickShare(int axis);

// The tilt reading the left stick heads for at this speed: full deflection is the stick's
// full tilt, and a stick to the left gives a positive reading, as Left does.
float stickTiltTarget(int axis, float speedKmh);

// The keyboard's and the stick's targets together, never leaning further than the larger of
// their full tilts.
float combinedTiltTarget(float keysTarget, float stickTarget, float speedKmh);

// A trigger counts as held from a quarter of its travel, so a resting trigger's noise or a
// finger laid on it does not drive.
bool triggerHeld(int axis);

// What the controllers ask of the race: the keys they stand for, held or not, and the stick.
struct PadControls
{
    bool drive = false;  // "w"
    bool brake = false;  // Down
    bool reset = false;  // "r"
    bool restart = false;  // Backspace
    bool leave = false;  // Escape
    bool pause = false;  // Space
    int stickX = 0;
    // How the controller is tilted, as the handset's sensor would read it (see padTilt);
    // none from a controller without an accelerometer.
    std::optional<float> tilt;

    bool operator==(const PadControls &other) const;
};

// The right trigger or the south button drives, the left trigger or the west button brakes,
// north resets the track, Back (Select) starts afresh, Start pauses the race and goes on, and east
// leaves it.
PadControls padControls(const PadInputs &inputs);

// Two controllers at once: a key is held while either holds it, the stick pushed further
// from the centre steers, and so does the controller tilted further.
PadControls mergePadControls(const PadControls &a, const PadControls &b);

// Every controller plugged in, read as one.
PadControls mergedPadControls(const std::vector<PadInputs> &controllers);
