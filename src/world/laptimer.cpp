#include "world/laptimer.h"

#include "world/laptiming.h"
#include "world/trackinfo.h"

std::optional<int> LapTimer::timeLap(const TrackInfo &track, const btVector3 &position, qint64 stepTime)
{
    if (!passGates(position, track.startPosition, track.checkpoint, track.gateRadius, checkpointPassed))
        return std::nullopt;
    const int lapMs = lapClock.restart(stepTime);
    bestLapMs = bestLapAfter(bestLapMs, lapMs);
    lapsCompleted += 1;
    laps.add(lapMs);
    return lapMs;
}
