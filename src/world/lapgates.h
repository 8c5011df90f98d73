#pragma once

// The rule of a lap's gates: they are passed in their order, and the finish ends the lap once
// every one of them has been passed or missed. A lap counts only with none missed.
#include "world/trackgates.h"

#include <LinearMath/btVector3.h>

#include <vector>

enum class GateState : unsigned char { ahead, passed, missed };

// What one step at one place did to the gates.
struct GateStep
{
    // The gates from `first` up to, not including, `last` were reached or skipped at this
    // step (as their states say); none when the two are equal.
    int first = 0;
    int last = 0;
    bool lapEnded = false;   // the finish ended the lap: clear() starts the next
    bool lapCounts = false;  // and the lap counts, none of its gates missed
};

class LapGates
{
public:
    LapGates() = default;
    explicit LapGates(TrackGates gates);

    // The truck's chassis at `position` for one step. Entering the next gate passes it; entering
    // a later one instead misses those skipped and goes on from it, so cutting across the
    // grass past a gate loses the lap. Overlapping gates pass together, in their order, the
    // finish last.
    GateStep enter(const btVector3 &position);

    // Every gate ahead again, none missed: the lap's gates to be driven again ("r"), or a
    // new lap.
    void clear();
    // The gate at `index` passed, as entering it in its turn would, those before it missed
    // if they were still ahead.
    void pass(int index);

    int count() const { return int(gates.along.size()); }
    const std::vector<LapGate> &along() const { return gates.along; }
    const LapGate &finish() const { return gates.finish; }
    const std::vector<GateState> &states() const { return gateStates; }
    // The first gate still ahead: count() once every one is passed or missed.
    int next() const { return nextGate; }
    bool allVisited() const { return nextGate >= count(); }
    bool missed() const { return anyMissed; }

private:
    TrackGates gates{{}, {btVector3(0, 0, 0), 0.0f}};
    std::vector<GateState> gateStates;
    int nextGate = 0;
    bool anyMissed = false;
};
