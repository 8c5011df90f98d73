#pragma once

// What of a game controller moves through the menus, as the controller library reads it: the
// left stick (-32768 to 32767, left and up negative), the four arrows of the D-pad, and the
// south and east buttons. What they mean on a screen is the game's to say.
struct PadMenuInputs
{
    int leftX = 0;
    int leftY = 0;
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool south = false;  // A on an Xbox layout, cross on a PlayStation one
    bool east = false;   // B on an Xbox layout, circle on a PlayStation one
};
