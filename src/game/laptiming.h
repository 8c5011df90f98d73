#pragma once

#include <LinearMath/btVector3.h>

#include <QString>

// A lap runs from the start gate through the checkpoint gate and back to the start gate.

// The truck is within a gate when its distance from the centre, in float, is below the
// radius; on the rim does not count.
bool insideGate(const btVector3 &position, const btVector3 &centre, float radius);

// Both gates for one frame, checkpoint first: true when this frame completes a lap, which
// clears the checkpoint again. Overlapping gates can complete a lap in one frame.
bool passGates(const btVector3 &position, const btVector3 &startPosition,
               const btVector3 &checkpoint, float gateRadius, bool &checkpointPassed);

// Frames over the frame clock's milliseconds. In the frame that restarts the clock no time
// has passed yet, and the previous rate stands instead of an infinite one.
double frameRate(int frames, int elapsedMs, double previousRate);

// "59.87 fps"
QString frameRateText(double rate);

// Seconds to six significant digits without trailing zeros: 65432 ms as "65.432", 100500 ms
// as "100.5", the best lap before any is run (99999 ms) as "99.999".
QString lapTimeText(int milliseconds);
