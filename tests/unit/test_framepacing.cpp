// The pace of a race without a race: frames at most one a refresh on a steady beat, the
// timers' waits, the world's steps and how late ticks catch up, and the bodies blended
// between the last two steps.
#include "race/framepacer.h"
#include "race/steppacer.h"
#include "world/racepose.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

const qint64 ms = 1000000;

// The frames a pacer allows for ticks at the given times, in milliseconds.
std::vector<qint64> framesAt(double refresh, const std::vector<double> &ticksMs)
{
    FramePacer pacer;
    pacer.setRefreshRate(refresh);
    pacer.start(0);
    std::vector<qint64> frames;
    for (double tick : ticksMs) {
        const qint64 now = qint64(std::llround(tick * ms));
        if (pacer.frameDue(now))
            frames.push_back(now);
    }
    return frames;
}

std::vector<double> everyMs(double stepMs, double untilMs)
{
    std::vector<double> ticks;
    for (double t = 0; t <= untilMs + 1e-9; t += stepMs)
        ticks.push_back(t);
    return ticks;
}

} // namespace

class FramePacingTest : public QObject
{
    Q_OBJECT

private slots:
    void framesKeepToTheRefreshRate_data();
    void framesKeepToTheRefreshRate();
    void lateFramesAreNotMadeUp();
    void timersWaitUntilTheTimeHasCome_data();
    void timersWaitUntilTheTimeHasCome();
    void stepsSayWhenTheNextIsDue();
    void lateTicksCatchUpAQuarterSecondAtMost_data();
    void lateTicksCatchUpAQuarterSecondAtMost();
    void blendsRunFromOneStepToTheNext_data();
    void blendsRunFromOneStepToTheNext();
};

// Ticks far faster than the display give one frame a refresh, whatever the refresh; ticks
// that come each millisecond, rounded as a timer wakes, keep the average rate.
void FramePacingTest::framesKeepToTheRefreshRate_data()
{
    QTest::addColumn<double>("refresh");
    QTest::addColumn<double>("tickMs");
    QTest::addColumn<int>("framesInOneSecond");
    QTest::newRow("60 Hz, ticks every 0.1 ms") << 60.0 << 0.1 << 60;
    QTest::newRow("60 Hz, ticks every ms") << 60.0 << 1.0 << 60;
    QTest::newRow("144 Hz, ticks every ms") << 144.0 << 1.0 << 144;
    QTest::newRow("120 Hz, ticks every 0.25 ms") << 120.0 << 0.25 << 120;
    QTest::newRow("a screen that gives no rate: 60") << 0.0 << 1.0 << 60;
    QTest::newRow("ticks slower than the display: one frame each") << 144.0 << 20.0 << 50;
}

void FramePacingTest::framesKeepToTheRefreshRate()
{
    QFETCH(double, refresh);
    QFETCH(double, tickMs);
    QFETCH(int, framesInOneSecond);
    // Up to just before the second ends, so that the frame at 1000 ms is the next second's.
    const std::vector<qint64> frames = framesAt(refresh, everyMs(tickMs, 999.9));
    QVERIFY2(std::abs(int(frames.size()) - framesInOneSecond) <= 1, qPrintable(QString::number(frames.size())));
    const double interval = 1000.0 / (refresh > 0 ? refresh : 60.0);
    for (size_t i = 1; i < frames.size(); ++i)
        QVERIFY2((frames[i] - frames[i - 1]) / double(ms) >= interval - tickMs - 1e-6,
                 qPrintable(QString("frames %1 ms apart").arg((frames[i] - frames[i - 1]) / double(ms))));
}

// A frame that comes long after its time is drawn, and the beat starts again from it: no
// burst of frames to catch up.
void FramePacingTest::lateFramesAreNotMadeUp()
{
    FramePacer pacer;
    pacer.setRefreshRate(60);
    pacer.start(0);
    QVERIFY(pacer.frameDue(0));
    QVERIFY(pacer.frameDue(100 * ms));
    QVERIFY(!pacer.frameDue(101 * ms));
    QVERIFY(!pacer.frameDue(116 * ms));
    QVERIFY(pacer.frameDue(117 * ms));
    QCOMPARE(pacer.nextDue(), 100 * ms + 2 * 16666667);
}

void FramePacingTest::timersWaitUntilTheTimeHasCome_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("then");
    QTest::addColumn<int>("wait");
    QTest::newRow("due already") << 5 * ms << 4 * ms << 0;
    QTest::newRow("due now") << 5 * ms << 5 * ms << 0;
    QTest::newRow("a nanosecond ahead wakes a millisecond later") << qint64(0) << qint64(1) << 1;
    QTest::newRow("a sixtieth of a second") << qint64(0) << qint64(16666667) << 17;
    QTest::newRow("exactly 7 ms") << 3 * ms << 10 * ms << 7;
}

void FramePacingTest::timersWaitUntilTheTimeHasCome()
{
    QFETCH(qint64, now);
    QFETCH(qint64, then);
    QFETCH(int, wait);
    QCOMPARE(millisecondsUntil(now, then), wait);
}

// The next step's time and the fraction of the way to it, as the frames read them.
void FramePacingTest::stepsSayWhenTheNextIsDue()
{
    StepPacer pacer;
    pacer.start(0);
    QCOMPARE(pacer.nextDue(), qint64(16666667));
    QCOMPARE(pacer.sinceLastStep(0), 0.0);
    QVERIFY(std::fabs(pacer.sinceLastStep(8333333) - 0.5) < 1e-6);
    QVERIFY(!pacer.stepDue(10 * ms));
    QCOMPARE(pacer.nextDue(), qint64(16666667));
    QVERIFY(pacer.stepDue(20 * ms));
    // 20 ms is 3.33 ms past the first step's time: the next is due 13.33 ms later.
    QCOMPARE(pacer.nextDue(), qint64(33333334));
    QVERIFY(std::fabs(pacer.sinceLastStep(20 * ms) - 0.2) < 1e-6);
    QCOMPARE(pacer.sinceLastStep(60 * ms), 1.0);
}

// A tick that comes late takes every step that fell due since the last one, each standing for
// the time it fell due; what a stall holds beyond a quarter of a second, after the step the
// tick was due for anyway, is dropped.
void FramePacingTest::lateTicksCatchUpAQuarterSecondAtMost_data()
{
    QTest::addColumn<double>("lateMs");  // the tick's time, from the start
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("nextDueMs");
    QTest::addColumn<double>("droppedMs");
    QTest::newRow("not yet due") << 16.0 << 0 << 16.6667 << 0.0;
    QTest::newRow("on time") << 16.6667 << 1 << 33.3333 << 0.0;
    QTest::newRow("a frame late") << 34.0 << 2 << 50.0 << 0.0;
    QTest::newRow("100 ms") << 100.0 << 6 << 116.6667 << 0.0;
    QTest::newRow("238 ms") << 238.0 << 14 << 250.0 << 0.0;
    QTest::newRow("a quarter of a second") << 250.0 << 15 << 266.6667 << 0.0;
    QTest::newRow("a quarter of a second after the step due") << 266.6667 << 16 << 283.3333 << 0.0;
    QTest::newRow("400 ms: 133 ms dropped") << 400.0 << 16 << 416.6667 << 133.3333;
    QTest::newRow("an hour: all but 267 ms dropped") << 3600000.0 << 16 << 3600016.6667 << 3599733.3333;
}

void FramePacingTest::lateTicksCatchUpAQuarterSecondAtMost()
{
    QFETCH(double, lateMs);
    QFETCH(int, steps);
    QFETCH(double, nextDueMs);
    QFETCH(double, droppedMs);
    StepPacer pacer;
    pacer.start(0);
    const qint64 now = std::llround(lateMs * ms);
    std::vector<qint64> stepTimes;
    while (pacer.stepDue(now) && stepTimes.size() < 100)
        stepTimes.push_back(pacer.lastStepTime());
    QCOMPARE(int(stepTimes.size()), steps);
    QVERIFY2(std::fabs(pacer.nextDue() / double(ms) - nextDueMs) < 1e-3, qPrintable(QString::number(pacer.nextDue())));
    QVERIFY(std::fabs(pacer.droppedNanoseconds() / double(ms) - droppedMs) < 1e-3);
    // Each step stands for its own sixtieth, the last for the tick's time less what is left.
    for (size_t i = 0; i + 1 < stepTimes.size(); ++i)
        QVERIFY(std::llabs(stepTimes[i + 1] - stepTimes[i] - 16666667) <= 1);
    if (!stepTimes.empty())
        QVERIFY(stepTimes.back() <= now && now - stepTimes.back() < 16666667);
}

void FramePacingTest::blendsRunFromOneStepToTheNext_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("yawDegrees");
    // From (0, 0, 0) facing 170 degrees to (10, 0, 0) facing -170 degrees: the short way
    // round is through 180, not back through 0.
    QTest::newRow("the step before") << 0.0 << 0.0 << 170.0;
    QTest::newRow("a quarter of the way") << 0.25 << 2.5 << 175.0;
    QTest::newRow("half way, through 180") << 0.5 << 5.0 << 180.0;
    QTest::newRow("the last step") << 1.0 << 10.0 << -170.0;
    QTest::newRow("beyond the last step stays there") << 1.5 << 10.0 << -170.0;
}

void FramePacingTest::blendsRunFromOneStepToTheNext()
{
    QFETCH(double, fraction);
    QFETCH(double, x);
    QFETCH(double, yawDegrees);
    const btVector3 up(0, 1, 0);
    RacePose from, to, out;
    from.chassis = btTransform(btQuaternion(up, btRadians(170)), btVector3(0, 0, 0));
    to.chassis = btTransform(btQuaternion(up, btRadians(-170)), btVector3(10, 0, 0));
    from.wheelCount = to.wheelCount = 1;
    from.wheels[0] = from.chassis;
    to.wheels[0] = to.chassis;
    from.crateCount = to.crateCount = 2;
    from.crates[1] = from.chassis;
    to.crates[1] = to.chassis;
    blendPoses(from, to, btScalar(fraction), out);

    for (const btTransform &place : {out.chassis, out.wheels[0], out.crates[1]}) {
        QVERIFY(std::fabs(place.getOrigin().x() - x) < 1e-5);
        // The turn from the step before, about the up axis, the shorter way.
        const btQuaternion turn = from.chassis.getRotation().inverse() * place.getRotation();
        double turned = btDegrees(turn.getAngle()) * (turn.getAxis().y() < 0 ? -1 : 1);
        if (turned > 180)
            turned -= 360;
        double expected = yawDegrees - 170.0;
        if (expected < -180)
            expected += 360;
        QVERIFY2(std::fabs(turned - expected) < 1e-3, qPrintable(QString("turned %1").arg(turned)));
    }
    if (fraction >= 1.0)
        QVERIFY(out.chassis.getOrigin() == to.chassis.getOrigin() && out.chassis.getBasis() == to.chassis.getBasis());
    // A crate or a chassis that stood still between the steps is drawn at its own transform at
    // every fraction.
    const btTransform resting(btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), btRadians(37)), btVector3(4, 1, -2));
    from.crates[0] = to.crates[0] = resting;
    from.orientation = to.orientation = resting.getRotation();
    blendPoses(from, to, btScalar(fraction), out);
    QVERIFY(out.crates[0].getOrigin() == resting.getOrigin() && out.crates[0].getBasis() == resting.getBasis());
    QVERIFY(out.orientation == resting.getRotation());
}

QTEST_APPLESS_MAIN(FramePacingTest)
#include "test_framepacing.moc"
