// A race that waits for its player: paused by the Pause control or by the window losing the
// player, it holds its picture with the pause screen over it and does nothing else until it
// goes on. The race's clock stands still meanwhile (RacePause), so the steps, the laps and the
// ghost go on from the very moment they stood at.
#include "race/glwidget.h"

#include "world/racelaps.h"

#include <QTimer>

void GLWidget::pauseRace()
{
    // Only a race that runs: not one still being built, failed or leaving.
    if (!world || start.failed || !pause->pause(tickTimer->isActive(), controls.readsGamepads()))
        return;
    tickTimer->stop();
    rateTimer->stop();
    if (engineSound)
        engineSound->pause();
    // One frame, of the held picture with the pause screen; then none until the window
    // system asks for one.
    update();
}

void GLWidget::pauseForFocus()
{
    if (pause->followsFocus())
        pauseRace();
}

void GLWidget::goOn()
{
    bool tickRunning = false;
    if (!pause->goOn(tickRunning))
        return;
    if (engineSound) {
        engineSound->goOn();
        rateTimer->start(2000);
    }
    // The next tick at once; the pacers find the race's clock where they left it, with no
    // stall to make up.
    if (tickRunning)
        tickTimer->start(0);
    update();
}

// While paused the controllers are still read, for Start that goes on and the button that
// leaves.
void GLWidget::pollWhilePaused()
{
    const ControlSet pressed = controls.poll(driveTick.tickClock());
    for (Control control : {Control::Pause, Control::Leave})
        if (pressed.test(controlBit(control)))
            act(control);
}

void GLWidget::reportLaps()
{
    if (!world || start.failed || start.lapsReported)
        return;
    start.lapsReported = true;
    emit raceEnded(lastRaceText(lapTimer.laps, records->recordMs()));
}
