#pragma once

// A race whose ticks the test runs itself, on a clock of its own, with the tuning that
// "Defaults" and "Apply" give.
#include "gamewindow.h"
#include "sanitizerbuild.h"

#include "ui/sliderfields.h"
#include "ui_settingswidget.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A line for the race's pretend sensor file, as the handset's driver writes it.
inline void writeSensorLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(line);
}

// The tuning as a race gets it after "Defaults" and "Apply": each slider's whole number.
CarSettings appliedDefaults()
{
    CarSettings settings;
    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);
    loadSliders(ui, settings);
    storeSliders(ui, settings);
    return settings;
}

// A race on one track whose ticks the test runs itself, on a clock of its own.
struct Race : GameWindow
{
    explicit Race(int trackNumber, const CarSettings &tuning = appliedDefaults(),
                  const QString &sensorFile = QStringLiteral("/dev/null/no sensor"))
        : GameWindow(false, trackNumber, tuning)
    {
        view->useTickClock([this] { return now; });
        // Each of the test's ticks has the reading its sensor gives at that tick, however
        // loaded the machine, as long as the sensor answers at all.
        GameViewProbe::useSensorPatience(view, std::chrono::seconds(2));
        view->useAccelerometerFile(sensorFile);
    }

    // Up to its first tick and its first frame, after which it reads the game controllers,
    // then the test's own ticks only; and through the count at the start, up to go, where the
    // lap begins and the truck is let go.
    bool start() { return startCounting() && passCount(); }

    // Up to the first frame only, with the count at the start still to run.
    bool startCounting()
    {
        if (!waitUntilRunning() || !QTest::qWaitFor([this] { return GameViewProbe::startedInFull(view); }))
            return false;
        GameViewProbe::tickTimer(view)->stop();
        return true;
    }

    // The count's three seconds of ticks, 60 a second, up to the step that reaches go (one
    // more, should the sum of sixtieths fall a hair short of the count's end).
    bool passCount()
    {
        run(countGoNs / 1e9);
        for (int tick = 0; tick < 2 && GameViewProbe::countWaiting(view); ++tick)
            run(1.0 / 60);
        return !GameViewProbe::countWaiting(view);
    }

    void run(double seconds, int ticksPerSecond = 60)
    {
        const long count = std::lround(seconds * ticksPerSecond);
        for (long i = 0; i < count; ++i) {
            clockSeconds += 1.0 / ticksPerSecond;
            now = clockNow();
            GameViewProbe::tick(view);
        }
    }

    // The race's clock runs on without a tick, as while the event loop is held up: the lap
    // and frame-rate clocks see the time pass; the next tick steps the world through up to a
    // quarter of a second of it.
    void wait(double seconds)
    {
        clockSeconds += seconds;
        now = clockNow();
    }

    void press(int key, const QString &text) { GameWindow::key(QEvent::KeyPress, key, text, false); }
    void release(int key, const QString &text) { GameWindow::key(QEvent::KeyRelease, key, text, false); }

    btRigidBody *chassis() const { return GameViewProbe::chassis(view); }
    btTransform place(btRigidBody *body) const
    {
        btTransform transform;
        body->getMotionState()->getWorldTransform(transform);
        return transform;
    }
    btVector3 position() const { return place(chassis()).getOrigin(); }

    // Rounded up, as the game's timer wakes: a tick meant for a step's time never comes a
    // fraction of a nanosecond before it and finds the step not yet due.
    qint64 clockNow() const { return qint64(std::ceil(clockSeconds * 1e9)); }

    double clockSeconds = 0;
    qint64 now = 0;
};

inline void addTracks()
{
    QTest::addColumn<int>("track");
    QTest::newRow("Track 1") << 1;
    QTest::newRow("Track 2") << 2;
    QTest::newRow("Track 3") << 3;
}

// For whole laps driven with frames: every track, or under the sanitizers, where the laps of
// a track take minutes of softpipe's frames, Track 1 alone.
inline void addTracksToLap()
{
    if (!sanitizerBuild) {
        addTracks();
        return;
    }
    QTest::addColumn<int>("track");
    QTest::newRow("Track 1") << 1;
}

// Paint events a widget receives, whoever asked for them, counted while installed as its
// event filter.
struct PaintCount : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A frame the view has really painted: on a busy machine a view the display has not yet
// shown paints nothing, and its buffer still reads back the frame before.
inline QImage paintedFrame(GLWidget *view)
{
    PaintCount paintCount;
    view->installEventFilter(&paintCount);
    for (int attempt = 0; attempt < 100 && !paintCount.paints; ++attempt) {
        view->repaint();
        if (!paintCount.paints)
            QTest::qWait(20);
    }
    view->removeEventFilter(&paintCount);
    return view->grabFrameBuffer();
}

} // namespace
