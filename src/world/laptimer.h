#pragma once

#include "world/gameclock.h"
#include "world/racelaps.h"

#include <LinearMath/btVector3.h>

#include <optional>

struct TrackInfo;

// A race's laps: the lap clock, the best lap and the laps completed with each one's time, and
// whether the running lap has passed its checkpoint. The gates are run at every step of the world, at the time
// that step stands for, so a lap's time does not depend on how the frames fell around it.
struct LapTimer
{
    // The gates at one step: the time of the lap this step completes, if it completes one.
    // The lap that ends and the next one share the instant.
    std::optional<int> timeLap(const TrackInfo &track, const btVector3 &position, qint64 stepTime);

    Stopwatch lapClock;
    std::optional<int> bestLapMs;  // none until the first lap is completed
    int lapsCompleted = 0;         // in this race
    RaceLaps laps;                 // their times
    bool checkpointPassed = false;
};
