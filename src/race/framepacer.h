#pragma once

#include <QtGlobal>

// Paces the race's frames to the display: at most one frame per refresh, on a fixed beat
// of refreshes rather than "one interval after the last frame", so that wake-ups that come
// a little late do not add up to a slower rate. A frame that comes more than one refresh
// late starts the beat again from itself instead of being made up with a burst.
class FramePacer
{
public:
    // Refreshes a second; anything not above zero (a screen that does not say) is 60.
    void setRefreshRate(double hertz);
    double refreshRate() const { return rate; }

    void start(qint64 nowNanoseconds);
    // Whether a frame may be drawn at this time; when it is, the beat moves on by one refresh.
    bool frameDue(qint64 nowNanoseconds);
    // When the next frame is due.
    qint64 nextDue() const { return due; }

private:
    double rate = 60.0;
    qint64 interval = 16666667;
    qint64 due = 0;
};

// Milliseconds a timer waits from now until a time, rounded up so that it never wakes
// before that time, and never negative.
int millisecondsUntil(qint64 nowNanoseconds, qint64 thenNanoseconds);
