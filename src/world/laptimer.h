#pragma once

#include "world/gameclock.h"
#include "world/lapgates.h"
#include "world/racelaps.h"

#include <LinearMath/btVector3.h>

#include <optional>
#include <vector>

struct TrackInfo;

// A gate passed in the running lap: which one, the lap's time there and the race's clock.
struct GatePassing
{
    int gate = 0;
    int lapMs = 0;
    qint64 at = 0;
};

// A race's laps: the lap clock, the best lap and the laps completed with each one's time, and
// the running lap's gates with the lap's time at each one passed. The gates are run at every
// step of the world, at the time that step stands for, so a lap's time does not depend on how
// the frames fell around it.
struct LapTimer
{
    // The gates of the track the race is run on (trackGates); without any no lap ever ends.
    void useTrack(const TrackInfo &track);
    void useGates(TrackGates trackGates);

    // The gates at one step: the time of the lap this step completes, if it completes one that
    // counts. A lap that ends, counted or not, and the next one share the instant.
    std::optional<int> timeLap(const btVector3 &position, qint64 stepTime);

    // The running lap's gates to be passed again, none missed; its clock runs on ("r").
    void clearGates();
    // A new lap from `now`: the clock restarted and the gates cleared.
    void beginLap(qint64 now);

    Stopwatch lapClock;
    std::optional<int> bestLapMs;  // none until the first lap is completed
    int lapsCompleted = 0;         // in this race
    int lapsEnded = 0;             // counted or not: the lap clock restarted at the finish
    RaceLaps laps;                 // the counted laps' times
    LapGates gates;
    std::vector<int> gateMs;                  // the running lap's time at each gate passed, -1 before
    std::vector<int> completedGateMs;         // the same for the lap last completed
    std::optional<GatePassing> lastGate;      // the running lap's latest gate passed
};
