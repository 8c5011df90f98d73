#pragma once

#include <QtGlobal>

// The race's clock as the player lives it: another clock's readings, in nanoseconds, less
// the time the race stood paused. While paused it stands still at the moment of the pause;
// going on, it runs on from there. Everything timed on it (the steps, the laps, the ghost,
// a new record's announcement) skips the paused time by construction, and a pacer on it
// never finds a stall to catch up after a pause.
class PauseClock
{
public:
    // What the race's clock reads when the other clock reads `now`.
    qint64 read(qint64 now) const { return (paused ? pausedAt : now) - pausedFor; }

    // The race's clock stops at `now`; a second pause changes nothing.
    void pause(qint64 now);
    // It runs again from where it stopped; without a pause nothing changes. A reading
    // before the pause's own (another clock, say) adds no time.
    void goOn(qint64 now);

    bool isPaused() const { return paused; }
    // All the paused time of the pauses that ended, in nanoseconds.
    qint64 pausedNanoseconds() const { return pausedFor; }

private:
    bool paused = false;
    qint64 pausedAt = 0;
    qint64 pausedFor = 0;
};
