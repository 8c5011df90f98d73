// Frames paced to the display in a real race: every body drawn where it stands between the
// last two steps of the world, and on the real clock at most one frame a refresh, with the
// tick timer sleeping between them.
#include "race.h"
#include "softpipe.h"

#include "race/steppacer.h"

#include <QtTest>

#include <vector>

class PacingTest : public QObject
{
    Q_OBJECT

private slots:
    void framesBetweenStepsDrawBlendedPlaces();
    void realTimersDrawOneFrameARefreshAndSleep();
};

// A race driven with "w" on a pretend 144 Hz display, ticked 144 times a second: each frame
// draws the chassis at a place of its own, on the way from the step before to the last one.
void PacingTest::framesBetweenStepsDrawBlendedPlaces()
{
    Race race(1);
    race.view->useRefreshRate(144);
    QVERIFY(race.start());
    race.run(1.0);
    race.press(Qt::Key_W, "w");
    race.run(1.0, 144);

    std::vector<btVector3> drawn;
    int outsideTheSegment = 0;
    for (int i = 0; i < 144; ++i) {
        race.run(1.0 / 144, 144);
        race.view->repaint();
        const btVector3 shown = GameViewProbe::shownPose(race.view).chassis.getOrigin();
        const btVector3 before = GameViewProbe::previousPose(race.view).chassis.getOrigin();
        const btVector3 last = GameViewProbe::currentPose(race.view).chassis.getOrigin();
        // On the straight line between the two steps.
        const btVector3 along = last - before;
        const btScalar t = along.length2() > 0 ? (shown - before).dot(along) / along.length2() : 0;
        if (t < -1e-4 || t > 1 + 1e-4 || (before + along * t - shown).length() > 1e-3)
            ++outsideTheSegment;
        if (drawn.empty() || drawn.back() != shown)
            drawn.push_back(shown);
    }
    race.release(Qt::Key_W, "w");
    QCOMPARE(outsideTheSegment, 0);
    QVERIFY2(drawn.size() >= 140, qPrintable(QString("%1 distinct places in 144 frames").arg(drawn.size())));
}

// On the real clock and timers: no more frames than the display refreshes, 60 steps a second
// at most, and the tick timer sleeping between them rather than firing at once.
void PacingTest::realTimersDrawOneFrameARefreshAndSleep()
{
    GameWindow window(false, 1);
    window.view->useRefreshRate(60);
    QVERIFY(window.waitUntilRunning());
    // The window system's own exposes of a window just shown are frames too, and on a busy
    // machine they come late; the count starts once the window has settled.
    QTest::qWait(500);
    static long steps;
    steps = 0;
    GameViewProbe::world(window.view)->setInternalTickCallback([](btDynamicsWorld *, btScalar) { ++steps; });

    int frames = 0;
    int sleepingTimers = 0;
    int ticksSeen = 0;
    struct Counter : QObject
    {
        int *frames;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*frames;
            return false;
        }
    } counter;
    counter.frames = &frames;
    window.view->installEventFilter(&counter);
    QTimer *tick = GameViewProbe::tickTimer(window.view);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        ++ticksSeen;
        if (tick->interval() > 0)
            ++sleepingTimers;
    });
    sampler.start(3);

    window.key(QEvent::KeyPress, Qt::Key_W, "w", false);
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(2000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    window.view->removeEventFilter(&counter);
    sampler.stop();

    QVERIFY2(frames <= seconds * 60 + 2, qPrintable(QString("%1 frames in %2 s").arg(frames).arg(seconds)));
    // Steps keep to the wall clock: a tick late just as the count began makes up the steps
    // owed from before it, a quarter of a second of them at most.
    const double owedBefore = StepPacer::catchUpLimit / 1e9;
    QVERIFY2(steps <= (seconds + owedBefore) * 60 + 2,
             qPrintable(QString("%1 steps in %2 s").arg(steps).arg(seconds)));
    QVERIFY(frames > 0 && steps > 0);
    // Between the ticks the timer waits for the next one instead of firing at once. Mesa's
    // softpipe (the sanitizer build draws with it) takes longer than a refresh for one frame,
    // so there the tick is always due and there is no time to sleep.
    qInfo("%d frames and %ld steps in %.2f s; the timer slept at %d of %d samples", frames, steps, seconds,
          sleepingTimers, ticksSeen);
    if (drawsWithSoftpipe(window.view))
        return;
    QVERIFY2(sleepingTimers * 2 > ticksSeen, qPrintable(QString("%1 of %2").arg(sleepingTimers).arg(ticksSeen)));
}

QTEST_MAIN(PacingTest)
#include "test_pacing.moc"
