#pragma once

// A race that waits for its player: the race's clock, which stands still while the race is
// paused, and what a pause holds for the race until it goes on. The race pauses on the
// player's Pause control and by itself when the player turns away from it: the application
// no longer the one in use (another program's window, a phone's call or lock screen). The
// view pauses and goes on through this: it stops its tick and its sound, and starts them
// again as they were.
#include "world/pauseclock.h"

#include <QObject>
#include <QtGlobal>

#include <functional>

class QTimer;

class RacePause : public QObject
{
    Q_OBJECT

public:
    explicit RacePause(QObject *parent);
    ~RacePause() override;

    // The clock the race's is made from, in nanoseconds, unpaused from now on; returns what
    // the race's clock read just before (0 without one).
    qint64 useClock(std::function<qint64()> clock);
    // The race's clock: the other clock less every pause, standing still while paused.
    qint64 now() const { return raceClock.read(otherClock()); }

    bool paused() const { return raceClock.isPaused(); }
    // The race pauses now, with its tick running or not and reading the game controllers or
    // not: true when it was not paused already and the race has not ended. While paused the
    // controllers are read a few times a second (padPollDue), for the button that goes on.
    bool pause(bool tickRunning, bool readsPads);
    // The race goes on from where it paused: true when it was paused. `tickRunning` says
    // whether the tick ran at the pause, so that a test that runs the ticks itself keeps
    // running them.
    bool goOn(bool &tickRunning);
    // The race is leaving: no pause from now on.
    void end() { ended = true; }
    bool hasEnded() const { return ended; }

    // Whether the race pauses by itself when the player turns away; tests that run two races
    // side by side, each taking the keyboard in turn, race on.
    bool followsFocus() const { return focusPauses; }
    void followFocus(bool on) { focusPauses = on; }
    // The race's window has had the focus. Until then a focus lost is the window system
    // handing the focus over from the tuning screen, which on a slow machine leaves the
    // application without an active window for a moment: it is no player turning away.
    void focusTaken() { focusHad = true; }
    bool focusWasHad() const { return focusHad; }

    // The paused time of the pauses that ended, in nanoseconds.
    qint64 pausedNanoseconds() const { return raceClock.pausedNanoseconds(); }

signals:
    // While paused: the controllers are due to be read.
    void padPollDue();
    // The application is no longer the one in use.
    void applicationLeft();

private:
    std::function<qint64()> otherClock;
    PauseClock raceClock;
    bool tickWasRunning = false;
    bool ended = false;
    bool focusPauses = true;
    bool focusHad = false;
    QTimer *padPoll = nullptr;
};
