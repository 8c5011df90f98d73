#pragma once

#include <LinearMath/btVector3.h>

#include <QString>

#include <optional>

// The truck is within a gate when its distance from the centre, in float, is below the
// radius; on the rim does not count.
bool insideGate(const btVector3 &position, const btVector3 &centre, float radius);

// Frames over the frame clock's milliseconds. In the frame that restarts the clock no time
// has passed yet, and the previous rate stands instead of an infinite one.
double frameRate(int frames, int elapsedMs, double previousRate);

// "59.87 fps"
QString frameRateText(double rate);

// Seconds to six significant digits without trailing zeros: 65432 ms as "65.432", 100500 ms
// as "100.5", 120000 ms as "120".
QString lapTimeText(int milliseconds);

// What the best-lap text shows before any lap is completed: "99.999".
const int noBestLapMs = 99999;

// The best lap once one more lap of `lapMs` is completed: the first lap is the best whatever
// its time, a beginner's two minutes included; a later one only when it is faster.
int bestLapAfter(std::optional<int> bestMs, int lapMs);

// The best lap's time, "99.999" while there is none.
QString bestLapText(std::optional<int> bestMs);
