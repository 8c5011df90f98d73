/*
 * Turns elapsed time into a phase by whole seconds, and the phase into its text and the truck's
 * hold.
 */
#include "world/countdown.h"

CountPhase countPhase(qint64 sinceBeginNs)
{
    // Division truncates towards zero, so without this -1 ns would count as second 0 and show "3".
    if (sinceBeginNs < 0)
        return CountPhase::Over;
    switch (sinceBeginNs / countSecondNs) {
    case 0: return CountPhase::Three;
    case 1: return CountPhase::Two;
    case 2: return CountPhase::One;
    case 3: return CountPhase::Go;
    default: return CountPhase::Over;
    }
}

QString countText(CountPhase phase)
{
    switch (phase) {
    case CountPhase::Three: return QStringLiteral("3");
    case CountPhase::Two: return QStringLiteral("2");
    case CountPhase::One: return QStringLiteral("1");
    case CountPhase::Go: return QStringLiteral("go");
    case CountPhase::Over: break;
    }
    return QString();
}

bool truckHeld(CountPhase phase)
{
    return phase == CountPhase::Three || phase == CountPhase::Two || phase == CountPhase::One;
}
