#ifndef GAMECLOCK_H
#define GAMECLOCK_H

#include <QtGlobal>

// The race's time in nanoseconds, from a monotonic clock that runs from some moment of its
// own. The physics' steps, the lap clock and the frame-rate clock all read it, so setting the
// time of day, by hand or by the network, or a daylight-saving change, neither hurries the
// truck nor shifts a lap.
qint64 monotonicNanoseconds();

// A stopwatch on readings of the race's clock, counting whole milliseconds. It runs from its
// first start; before that it is not valid and reads 0.
class Stopwatch
{
public:
    bool isValid() const { return running; }
    void start(qint64 nowNanoseconds)
    {
        startedAt = nowNanoseconds;
        running = true;
    }
    int elapsedMs(qint64 nowNanoseconds) const
    {
        return running ? int((nowNanoseconds - startedAt) / 1000000) : 0;
    }
    // The time so far, and a new start at the same instant: nothing falls between the two.
    int restart(qint64 nowNanoseconds)
    {
        const int elapsed = elapsedMs(nowNanoseconds);
        start(nowNanoseconds);
        return elapsed;
    }
    // The same time so far, read from now on from another clock that reads `newNow` at the
    // moment the old one reads `oldNow`.
    void moveToClock(qint64 oldNow, qint64 newNow) { startedAt += newNow - oldNow; }

private:
    qint64 startedAt = 0;
    bool running = false;
};

#endif
