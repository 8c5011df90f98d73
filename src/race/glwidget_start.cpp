// The start of a lap: the count of "3", "2", "1" and "go" as the race opens and after each
// fresh start, with the truck held until go.
#include "race/glwidget.h"

#include "records/racerecords.h"

// A step of the count. At the first step that reaches go the lap begins, at go itself, and
// the ghost's lap from where the truck stands; before it the ghost waits at its start.
void GLWidget::countStep(qint64 stepTime)
{
    if (countdown.takeGo(stepTime)) {
        lapTimer.beginLap(countdown.goAt());
        records->startLap(ghostSampleNow());
    } else if (records->kept()) {
        records->waitAtStart();
    }
}

// Backspace: the truck, the crates, the lap clock and the lap's gates as the race opened, and
// the count again. The race's best lap, its laps and the record stay.
void GLWidget::restartRace()
{
    if (!world)
        return;
    resetTrack();
    lapTimer.lapClock = Stopwatch();
    records->startLap(ghostSampleNow());
    countdown.begin(driveTick.tickClock());
}
