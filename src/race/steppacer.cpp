#include "race/steppacer.h"

namespace {
const qint64 oneStep = 1000000000; // 1/60 s in sixtieths of a nanosecond, so no rounding
// A stall of the limit, after the sixtieth the tick would have come in anyway.
const qint64 mostOwed = StepPacer::catchUpLimit * 60 + oneStep;
}

void StepPacer::start(qint64 nowNanoseconds)
{
    last = nowNanoseconds;
    owed = 0;
    dropped = 0;
}

bool StepPacer::stepDue(qint64 nowNanoseconds)
{
    owed += (nowNanoseconds - last) * 60;
    last = nowNanoseconds;
    if (owed > mostOwed) {
        dropped += owed - mostOwed;
        owed = mostOwed;
    }
    if (owed < oneStep)
        return false;
    owed -= oneStep;
    return true;
}

qint64 StepPacer::nextDue() const
{
    const qint64 left = oneStep - owed;
    return last + (left > 0 ? (left + 59) / 60 : 0);
}

double StepPacer::sinceLastStep(qint64 nowNanoseconds) const
{
    const double fraction = double(owed + (nowNanoseconds - last) * 60) / double(oneStep);
    return fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
}

qint64 StepPacer::lastStepTime() const
{
    return last - owed / 60;
}
