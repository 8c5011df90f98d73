#pragma once

// One game controller's state as the controller library reads it: sticks -32768 to 32767,
// left and up negative; triggers 0 released to 32767 fully pulled. What they mean in a race
// is the game's to say.
struct PadInputs
{
    int leftX = 0;
    int leftTrigger = 0;
    int rightTrigger = 0;
    bool south = false;  // A on an Xbox layout, cross on a PlayStation one
    bool west = false;
    bool north = false;
    bool east = false;  // B on an Xbox layout, circle on a PlayStation one
    bool start = false;
    // The controller's accelerometer, where it has one: m/s² in the controller's own axes
    // (x to the right, y out of its face, z towards the player), 9.8 away from the ground at
    // rest.
    bool hasAccel = false;
    float accel[3] = {0.0f, 0.0f, 0.0f};
    bool back = false;  // Back on an Xbox layout, Select or Share on others
};
