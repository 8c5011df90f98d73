// Lap timing without a display: the gates' edge, the best lap and the texts' numbers, laps
// timed on the race's clock, and two laps of every track driven along the road by a driver
// who steers as the handset's player tilts it, with the world stepped alone. The same laps
// driven in a race view, through its sensor file and keys, are checked in test_laps.
#include "worldpilot.h"

#include "world/laptiming.h"

#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(btVector3)

class LapTimingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void insideGate_data();
    void insideGate();
    void lapTimeTexts_data();
    void lapTimeTexts();
    void bestLaps_data();
    void bestLaps();
    void frameRates_data();
    void frameRates();
    void lapsOnTheRacesClock();
    void lapsOfEachTrack_data();
    void lapsOfEachTrack();
};

void LapTimingTest::initTestCase()
{
    // No display, and none needed.
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
}

void LapTimingTest::insideGate_data()
{
    QTest::addColumn<btVector3>("position");
    QTest::addColumn<btVector3>("centre");
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("inside");

    const btVector3 centre(-40, 3, -65);
    QTest::newRow("at the centre") << centre << centre << 13.0f << true;
    QTest::newRow("just inside, along x") << centre + btVector3(12.99f, 0, 0) << centre << 13.0f << true;
    QTest::newRow("on the rim, along z") << btVector3(-40, 3, -52) << centre << 13.0f << false;
    QTest::newRow("on the rim, 3-4-12 triangle") << centre + btVector3(3, 4, 12) << centre << 13.0f << false;
    QTest::newRow("height counts: above the centre") << centre + btVector3(0, 13.5f, 0) << centre << 13.0f << false;
    QTest::newRow("height counts: all three axes") << centre + btVector3(8, 8, 8) << centre << 13.0f << false;
    QTest::newRow("zero radius, even at the centre") << centre << centre << 0.0f << false;
}

void LapTimingTest::insideGate()
{
    QFETCH(btVector3, position);
    QFETCH(btVector3, centre);
    QFETCH(float, radius);
    QFETCH(bool, inside);
    QCOMPARE(::insideGate(position, centre, radius), inside);
}

void LapTimingTest::lapTimeTexts_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("no lap yet") << 99999 << "99.999";
    QTest::newRow("65 432 ms") << 65432 << "65.432";
    QTest::newRow("100 500 ms") << 100500 << "100.5";
    QTest::newRow("a beginner's two minutes") << 120000 << "120";
    QTest::newRow("no trailing zeros") << 12000 << "12";
    QTest::newRow("start of a lap") << 0 << "0";
    QTest::newRow("under a second") << 7 << "0.007";
    QTest::newRow("six digits round") << 123456789 << "123457";
    QTest::newRow("a million seconds") << 1000000000 << "1e+06";
}

void LapTimingTest::lapTimeTexts()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(lapTimeText(ms), text);
}

void LapTimingTest::bestLaps_data()
{
    QTest::addColumn<int>("previous");  // -1: no lap completed yet
    QTest::addColumn<int>("lap");
    QTest::addColumn<int>("best");
    QTest::addColumn<QString>("text");
    QTest::newRow("first lap, a beginner's two minutes") << -1 << 120000 << 120000 << "120";
    QTest::newRow("first lap, a careful driver's") << -1 << 54321 << 54321 << "54.321";
    QTest::newRow("first lap of exactly 99.999 s") << -1 << 99999 << 99999 << "99.999";
    QTest::newRow("first lap just over 99.999 s") << -1 << 100000 << 100000 << "100";
    QTest::newRow("slower than a slow best") << 120000 << 130500 << 120000 << "120";
    QTest::newRow("as fast as the best") << 120000 << 120000 << 120000 << "120";
    QTest::newRow("a millisecond faster") << 120000 << 119999 << 119999 << "119.999";
    QTest::newRow("faster than 99.999 s after a slow first lap") << 120000 << 57250 << 57250 << "57.25";
    QTest::newRow("a beginner's lap after a good one") << 52000 << 120000 << 52000 << "52";
}

// The first completed lap is the best whatever its time; after it only a faster one is.
void LapTimingTest::bestLaps()
{
    QFETCH(int, previous);
    QFETCH(int, lap);
    QFETCH(int, best);
    QFETCH(QString, text);
    const std::optional<int> before = previous < 0 ? std::nullopt : std::optional<int>(previous);
    const int after = bestLapAfter(before, lap);
    QCOMPARE(after, best);
    QCOMPARE(bestLapText(after), text);
    QCOMPARE(bestLapText(std::nullopt), QString("99.999"));
}

void LapTimingTest::frameRates_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<double>("previous");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 frames in 1.6 s") << 100 << 1600 << 0.0 << "62.50 fps";
    QTest::newRow("one frame in 17 ms") << 1 << 17 << 0.0 << "58.82 fps";
    QTest::newRow("rounded to two places") << 3 << 7 << 0.0 << "428.57 fps";
    QTest::newRow("no time yet, no rate before") << 1 << 0 << 0.0 << "0.00 fps";
    QTest::newRow("no time yet, the last rate stands") << 1 << 0 << 59.87 << "59.87 fps";
}

void LapTimingTest::frameRates()
{
    QFETCH(int, frames);
    QFETCH(int, elapsedMs);
    QFETCH(double, previous);
    QFETCH(QString, text);
    QCOMPARE(frameRateText(frameRate(frames, elapsedMs, previous)), text);
}

// Laps timed on the race's own clock, the truck standing in the start gate and every gate
// marked as passed, so that each lap lasts just as long as the clock is moved on: a
// beginner's first lap of two minutes becomes the best at once, a slower and an equal one
// leave it, a faster one takes its place.
void LapTimingTest::lapsOnTheRacesClock()
{
    WorldDriver drive(2);
    const TrackInfo &info = *drive.track;
    QVERIFY(drive.position().distance(info.startPosition) < info.gateRadius);
    QCOMPARE(drive.laps.lapClock.elapsedMs(drive.stepTime()), 0);
    QCOMPARE(drive.laps.bestLapMs, std::nullopt);
    QCOMPARE(bestLapText(drive.laps.bestLapMs), QString("99.999"));

    struct Lap
    {
        double seconds;
        int bestMs;
        const char *bestText;
    };
    const Lap laps[] = {{120, 120000, "120"}, {130.5, 120000, "120"}, {120, 120000, "120"}, {57.25, 57250, "57.25"}};
    for (const Lap &lap : laps) {
        drive.wait(lap.seconds);
        QCOMPARE(drive.laps.lapClock.elapsedMs(drive.stepTime()), qRound(lap.seconds * 1000));
        for (int gate = 0; gate < drive.laps.gates.count(); ++gate)
            drive.laps.gates.pass(gate);
        QCOMPARE(drive.laps.timeLap(drive.position(), drive.stepTime()), std::optional<int>(qRound(lap.seconds * 1000)));
        QCOMPARE(drive.laps.gates.next(), 0);
        QCOMPARE(drive.laps.lapClock.elapsedMs(drive.stepTime()), 0);
        QCOMPARE(drive.laps.bestLapMs, std::optional<int>(lap.bestMs));
        QCOMPARE(bestLapText(drive.laps.bestLapMs), QString(lap.bestText));
    }
}

void LapTimingTest::lapsOfEachTrack_data()
{
    QTest::addColumn<int>("track");
    for (int track = 1; track <= 3; ++track)
        QTest::newRow(qPrintable(QString("Track %1").arg(track))) << track;
}

// From the start through every gate and back: the lap counts and sets the best time; a
// second, slower lap counts but leaves the best; back at the start, as "r" puts the truck,
// with the gates to be passed again, the start gate counts nothing.
void LapTimingTest::lapsOfEachTrack()
{
    QFETCH(int, track);
    WorldPilot pilot(track);
    WorldDriver &drive = pilot.drive;

    // The first lap: its time runs from go, after the count.
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
    const WorldLap first = pilot.laps[0];
    // The lap clock is the race's clock: the lap took as long as the race since go, up to the
    // time of the step that ended it, and the next one starts there.
    QCOMPARE(first.lapMs, int(first.step * 1000 / 60 - countGoNs / 1000000));
    QCOMPARE(first.bestLapMs, first.lapMs);
    QVERIFY2(first.bestLapMs >= first.elapsedBeforeMs && first.bestLapMs <= first.elapsedBeforeMs + 17,
             qPrintable(QString("best %1, the step before %2").arg(first.bestLapMs).arg(first.elapsedBeforeMs)));
    QCOMPARE(first.elapsedAfterMs, 0);
    QVERIFY2(first.progress > 0.9 && first.progress < 1.1, qPrintable(pilot.figures()));

    // The second lap is held back near the finish until it is slower than the first.
    const TrackInfo &info = *drive.track;
    pilot.beforeStep = [&] {
        if (drive.laps.gates.allVisited() && drive.position().distance(info.startPosition) < info.gateRadius + 10) {
            const int lapMs = drive.laps.lapClock.elapsedMs(drive.stepTime());
            if (lapMs <= first.bestLapMs + 50)
                drive.wait((first.bestLapMs + 51 - lapMs) / 1000.0);
        }
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 2; }, 150), qPrintable(pilot.figures()));
    const WorldLap second = pilot.laps[1];
    QVERIFY(second.elapsedBeforeMs > first.bestLapMs);
    QVERIFY(second.lapMs > first.lapMs);
    QCOMPARE(second.bestLapMs, first.bestLapMs);
    QCOMPARE(second.elapsedAfterMs, 0);
    QCOMPARE(drive.laps.lapsCompleted, 2);
    pilot.beforeStep = nullptr;

    // Through every gate once more, then every body back at its start and the gates to be
    // passed again: the truck is inside the start gate, and counts nothing there.
    QVERIFY2(pilot.driveUntil([&] { return drive.laps.gates.allVisited(); }, 150), qPrintable(pilot.figures()));
    drive.world->reset();
    drive.laps.clearGates();
    QVERIFY(drive.position().distance(info.startPosition) < info.gateRadius);
    const int clockBefore = drive.laps.lapClock.elapsedMs(drive.stepTime());
    for (int i = 0; i < 10; ++i)
        pilot.step();
    QCOMPARE(int(pilot.laps.size()), 2);
    QCOMPARE(drive.laps.lapsCompleted, 2);
    QCOMPARE(drive.laps.bestLapMs, std::optional<int>(first.bestLapMs));
    QVERIFY(drive.laps.lapClock.elapsedMs(drive.stepTime()) > clockBefore);
    qInfo("Track %d: laps of %.3f s and %.3f s; %s", track, first.lapMs / 1000.0, second.lapMs / 1000.0,
          qPrintable(pilot.figures()));
}

QTEST_GUILESS_MAIN(LapTimingTest)
#include "test_laptiming.moc"
