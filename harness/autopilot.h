#pragma once

// A test driver that races as a player with the handset would: "w" held up to a cruising
// speed, and the tilt sensor's file rewritten before every tick so that the truck aims at
// the road's centre line a few waypoints ahead. The lap gates see the truck at every step
// of the world; frames are drawn every few ticks, as a slow display would show them, or on
// every tick of a display of a given refresh rate.
#include "race.h"
#include "roadfollower.h"

#include <QFile>
#include <QThread>

#include <functional>

namespace {

struct LapEvent
{
    int elapsedBeforeMs = 0;  // the lap clock just before the tick that completed the lap
    int elapsedAfterMs = 0;   // and just after it
    int bestLapMs = 0;        // the best lap after it (0 while none)
    double raceSeconds = 0;   // the race's own clock (the test's) at that tick
};

struct Autopilot
{
    Autopilot(Race &race, int track, QString sensorFile, float cruiseKmh = 60)
        : race(race), road(track), sensorFile(std::move(sensorFile)), cruiseKmh(cruiseKmh)
    {
        road.follow(race.place(race.chassis()));
    }

    void writeTilt(float tilt)
    {
        QFile file(sensorFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(qRound(tilt)) + " -980 0\n");
    }

    // The tilt and "w" for where the truck is now, or what another pair of hands does with
    // the same decisions.
    void decide()
    {
        const float side = road.follow(race.place(race.chassis()));
        const bool wantForward = GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour() < cruiseKmh;
        if (hands) {
            hands(side, wantForward);
            return;
        }
        // Positive tilt leans the truck to its left (its -x side): full tilt for a road 20
        // degrees or more off the nose.
        writeTilt(std::max(-500.0f, std::min(500.0f, -side * 1500.0f)));
        if (wantForward != forwardHeld)
            race.key(wantForward ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_W, "w", false);
        forwardHeld = wantForward;
    }

    // One sixtieth of a second of driving: the decisions, then the race's ticks, with a
    // lap noted when a tick completed one.
    void tick()
    {
        if (beforeTick)
            beforeTick();
        const int lapsBefore = GameViewProbe::lapsCompleted(race.view);
        LapEvent event;
        event.elapsedBeforeMs = GameViewProbe::lapElapsedMs(race.view);
        if (displayHz == 0) {
            decide();
            race.run(1.0 / 60);
        } else {
            // The display's ticks that fall within this sixtieth, each with its decisions
            // and a frame. The decisions hang on the world alone, which only the steps move,
            // so they come out the same whatever the display's rate.
            ++sixtieths;
            while (displayTicks * 60 < sixtieths * displayHz) {
                ++displayTicks;
                decide();
                race.clockSeconds = double(displayTicks) / displayHz;
                // Rounded up: a tick at a step's time is never a nanosecond before it.
                race.now = (displayTicks * 1000000000LL + displayHz - 1) / displayHz;
                GameViewProbe::tick(race.view);
                race.view->repaint();
            }
        }
        event.elapsedAfterMs = GameViewProbe::lapElapsedMs(race.view);
        event.bestLapMs = GameViewProbe::bestLapMs(race.view).value_or(0);
        event.raceSeconds = race.clockSeconds;
        if (GameViewProbe::lapsCompleted(race.view) > lapsBefore)
            laps.push_back(event);
        ++ticks;
        if (displayHz == 0 && ticks % framesEvery == 0)
            race.view->repaint();
    }

    // Drives until the condition holds or the race's clock has run for `seconds` more.
    bool driveUntil(const std::function<bool()> &done, double seconds)
    {
        for (long i = std::lround(seconds * 60); i > 0; --i) {
            if (done())
                return true;
            tick();
        }
        return done();
    }

    QString figures() const { return road.figures(ticks / 60.0); }

    Race &race;
    RoadFollower road;
    const QString sensorFile;
    const float cruiseKmh;
    std::function<void()> beforeTick;  // runs before every sixtieth the autopilot drives
    // Instead of the sensor file and the keys: given the sine of the angle to the road ahead
    // (positive to the truck's right) and whether to drive on.
    std::function<void(float side, bool forward)> hands;
    // 0: the race ticks 60 times a second and a frame is drawn every sixth tick. Otherwise
    // the race ticks at this refresh rate from the start of its clock, with a frame each.
    long displayHz = 0;
    // With displayHz 0: a frame every this many sixtieths, for a driver that needs no picture
    // of every moment to be drawn less often.
    long framesEvery = 6;
    long displayTicks = 0;
    long sixtieths = 0;

    bool forwardHeld = false;
    long ticks = 0;
    std::vector<LapEvent> laps;
};

} // namespace
