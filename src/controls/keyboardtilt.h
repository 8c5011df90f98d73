#pragma once

// Tilt readings made from the keyboard on a machine without the accelerometer. Left and Right
// each lean a pretend handset; the reading follows smoothly, as a tilted handset would.

// What the reading heads for: 0 with neither or both keys held; otherwise a full tilt of 500
// at walking pace, shrinking to 200 at 80 km/h and beyond, because the steering is quick at
// speed. Keys only turn fully or not at all, so a player at speed steers by holding them:
// 200 still takes the tightest bends at the speeds the truck reaches, where 100 (the stick's
// figure) let a truck with "w" held run wide off them. Left gives a positive reading, which
// steers the truck to the left of the screen.
float keyboardTiltTarget(bool leftHeld, bool rightHeld, float speedKmh);

// The size of the keys' full tilt at this speed, forwards or backwards.
float fullKeyboardTilt(float speedKmh);

// A game controller's stick at full deflection: as the keys at walking pace, shrinking to 100
// at 80 km/h, since a stick turns by degrees and need not be held at its end.
float fullStickTilt(float speedKmh);

// The reading after `seconds` more of heading for `target`: nine tenths of the way in about
// a quarter of a second, whatever the tick rate.
float approachTilt(float reading, float target, double seconds);
