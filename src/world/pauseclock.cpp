/*
 * Paused at 5 and resumed at 8, a reading of 10 gives 7.
 */
#include "world/pauseclock.h"

void PauseClock::pause(qint64 now)
{
    if (paused)
        return;
    paused = true;
    pausedAt = now;
}

void PauseClock::goOn(qint64 now)
{
    if (!paused)
        return;
    paused = false;
    if (now > pausedAt)
        pausedFor += now - pausedAt;
}
