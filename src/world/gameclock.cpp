/*
 * Counts from its first call, which starts the one shared clock.
 */
#include "world/gameclock.h"

#include <QElapsedTimer>

qint64 monotonicNanoseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}
