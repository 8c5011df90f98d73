/*
 * Keeps a due time that moves on by refresh intervals, and turns such times into timer waits.
 */
#include "race/framepacer.h"

#include <cmath>

void FramePacer::setRefreshRate(double hertz)
{
    rate = hertz > 0.0 ? hertz : 60.0;
    interval = qint64(std::llround(1e9 / rate));
}

void FramePacer::start(qint64 nowNanoseconds)
{
    due = nowNanoseconds;
}

bool FramePacer::frameDue(qint64 nowNanoseconds)
{
    if (nowNanoseconds < due)
        return false;
    due += interval;
    // At 60 Hz with due 0, a call at 40 ms sets about 56.7 ms.
    if (due <= nowNanoseconds)
        due = nowNanoseconds + interval;
    return true;
}

int millisecondsUntil(qint64 nowNanoseconds, qint64 thenNanoseconds)
{
    const qint64 wait = thenNanoseconds - nowNanoseconds;
    if (wait <= 0)
        return 0;
    // 1000001 ns gives 2 ms.
    return int((wait + 999999) / 1000000);
}
