#pragma once

#include <QString>
#include <QtGlobal>

// The count before every start: "3", "2" and "1", a second each, while the truck stands held
// on the line (its wheels settle, its engine does nothing), then "go" as it is let go and the
// lap clock starts, shown for one second more. Times are the race's clock, in nanoseconds.
enum class CountPhase { Three, Two, One, Go, Over };

constexpr qint64 countSecondNs = 1000000000;
// "go" falls this long after the count began.
constexpr qint64 countGoNs = 3 * countSecondNs;

// The phase this long after the count began; a count not yet begun (a negative time) shows
// nothing, as one that is over.
CountPhase countPhase(qint64 sinceBeginNs);
// What the middle of the screen shows in that phase: "3", "2", "1", "go", or nothing.
QString countText(CountPhase phase);
// Whether the truck is held in that phase: until "go".
bool truckHeld(CountPhase phase);

// One race's count, begun as the race's clock starts and again at each fresh start. The race
// lets the truck go, and begins the lap, at the first step of the world that reaches "go".
class Countdown
{
public:
    void begin(qint64 now)
    {
        begunAt = now;
        begun = true;
        goTaken = false;
    }
    qint64 goAt() const { return begunAt + countGoNs; }
    CountPhase phase(qint64 now) const { return begun ? countPhase(now - begunAt) : CountPhase::Over; }
    QString text(qint64 now) const { return countText(phase(now)); }
    // Begun, and no step has reached "go" yet: the truck is held and no lap runs.
    bool waiting() const { return begun && !goTaken; }
    // True once, for the first step at or after "go".
    bool takeGo(qint64 stepTime)
    {
        if (!waiting() || stepTime < goAt())
            return false;
        goTaken = true;
        return true;
    }
    // Read from now on from another clock that reads `newNow` when the old one reads `oldNow`.
    void moveToClock(qint64 oldNow, qint64 newNow) { begunAt += newNow - oldNow; }

private:
    qint64 begunAt = 0;
    bool begun = false;
    bool goTaken = false;
};
