/*
 * Settles gates in order: those below nextGate are passed or missed, the rest are ahead.
 */
#include "world/lapgates.h"

#include "world/laptiming.h"

#include <utility>

// The parameter has been moved from, so the size comes from the member, which is declared and
// initialised first.
LapGates::LapGates(TrackGates gates) : gates(std::move(gates)), gateStates(this->gates.along.size(), GateState::ahead)
{
}

GateStep LapGates::enter(const btVector3 &position)
{
    GateStep step;
    step.first = nextGate;
    // With gate 1 next and the truck in gate 3, gates 1 and 2 become missed and the step spans 1
    // to 4.
    for (int i = nextGate; i < count(); ++i)
        if (insideGate(position, gates.along[size_t(i)].centre, gates.along[size_t(i)].radius))
            pass(i);
    step.last = nextGate;
    if (allVisited() && insideGate(position, gates.finish.centre, gates.finish.radius)) {
        step.lapEnded = true;
        step.lapCounts = !anyMissed;
    }
    return step;
}

void LapGates::clear()
{
    gateStates.assign(gates.along.size(), GateState::ahead);
    nextGate = 0;
    anyMissed = false;
}

void LapGates::pass(int index)
{
    if (index < nextGate || index >= count())
        return;
    for (int i = nextGate; i < index; ++i) {
        gateStates[size_t(i)] = GateState::missed;
        anyMissed = true;
    }
    gateStates[size_t(index)] = GateState::passed;
    nextGate = index + 1;
}
