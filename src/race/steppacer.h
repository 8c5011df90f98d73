#pragma once

#include <QtGlobal>

// Holds the physics to the wall clock: the world advances in fixed steps of 1/60 s, and only
// when the clock has come far enough for the next one. Ticks faster than 60 a second wait.
// A tick that comes late takes every step that fell due meanwhile, one after another, so a
// stall of the event loop (a busy machine, a slow frame) costs the race no time; only what a
// stall holds beyond `catchUpLimit` is dropped, so that a long hang (a suspended laptop, a
// debugger) neither sends the truck through a quarter of a lap unseen nor runs the world
// for seconds without a frame.
class StepPacer
{
public:
    // The longest stall a tick makes up for, beyond the step it was due for anyway: at
    // most sixteen steps in one tick.
    static constexpr qint64 catchUpLimit = 250000000;

    void start(qint64 nowNanoseconds);
    // Whether the world takes a (further) step on the tick at this time; a tick asks until
    // the answer is no.
    bool stepDue(qint64 nowNanoseconds);
    // The time the last step stands for: the clock when it fell due, not when the tick
    // that took it came.
    qint64 lastStepTime() const;
    // When the next step falls due, if no tick comes before it.
    qint64 nextDue() const;
    // How far the clock has gone from the last step towards the next, from 0 to 1: the
    // fraction a frame drawn at this time blends from the step before to the last one.
    double sinceLastStep(qint64 nowNanoseconds) const;
    // Stepped time given up so far to stalls beyond the limit, in nanoseconds.
    qint64 droppedNanoseconds() const { return dropped / 60; }

private:
    qint64 last = 0;
    qint64 owed = 0;    // time not yet stepped, in sixtieths of a nanosecond: one step is 1e9
    qint64 dropped = 0; // in the same unit
};
