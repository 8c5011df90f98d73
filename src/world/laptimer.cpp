/*
 * Feeds each step's position to the gates, stamps the passed ones with the lap clock, and on a
 * finish starts the next lap before deciding whether the ended one is recorded.
 */
#include "world/laptimer.h"

#include "world/laptiming.h"
#include "world/trackinfo.h"

#include <utility>

void LapTimer::useTrack(const TrackInfo &track)
{
    useGates(trackGates(track));
}

void LapTimer::useGates(TrackGates trackGates)
{
    gates = LapGates(std::move(trackGates));
    gateMs.assign(size_t(gates.count()), -1);
    lastGate.reset();
}

std::optional<int> LapTimer::timeLap(const btVector3 &position, qint64 stepTime)
{
    const GateStep step = gates.enter(position);
    for (int i = step.first; i < step.last; ++i)
        if (gates.states()[size_t(i)] == GateState::passed) {
            gateMs[size_t(i)] = lapClock.elapsedMs(stepTime);
            lastGate = GatePassing{i, gateMs[size_t(i)], stepTime};
        }
    if (!step.lapEnded)
        return std::nullopt;
    // Copied before the reset below wipes the times to -1.
    const std::vector<int> lapGateMs = gateMs;
    // Restarted before the check on lapCounts, so a lap with missed gates also hands over to a
    // fresh one. lastGate is left standing here, unlike in clearGates().
    const int lapMs = lapClock.restart(stepTime);
    lapsEnded += 1;
    gates.clear();
    gateMs.assign(size_t(gates.count()), -1);
    if (!step.lapCounts)
        return std::nullopt;
    completedGateMs = lapGateMs;
    bestLapMs = bestLapAfter(bestLapMs, lapMs);
    lapsCompleted += 1;
    laps.add(lapMs);
    return lapMs;
}

void LapTimer::clearGates()
{
    gates.clear();
    gateMs.assign(size_t(gates.count()), -1);
    lastGate.reset();
}

void LapTimer::beginLap(qint64 now)
{
    lapClock.start(now);
    clearGates();
}
