#pragma once

// A game controller's accelerometer read as the handset's tilt sensor, so that tilting the
// controller steers as tilting the handset does. Both read the pull of gravity along their
// axis across, from the player's left to right; the handset in milli-g with gravity's own
// direction (held level it reads y of -1000: its lower edge is pulled), the controller
// library in m/s² with the opposite one (a controller at rest reads 9.8 away from the
// ground). The same tilt of that axis, right end lower by an angle a, so reads 1000 sin a
// on both, whichever way the rest of the device faces: flat in the hands, or stood upright
// towards the player as the handset is held.

#include <optional>

// The handset's reading for a controller's accelerometer reading `accel` (x to the right,
// y out of the controller's face, z towards the player, in m/s²). None for a reading that
// is not finite, or that feels less than a tenth of gravity: a controller in the hands
// always feels about one g, and one that reads nothing has not reported yet.
std::optional<float> padTilt(const float accel[3]);
