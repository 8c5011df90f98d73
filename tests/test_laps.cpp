// Lap timing: the two gates, the best lap and the texts' numbers, then a lap driven on every
// track by a driver that steers with the tilt sensor, as on the handset.
#include "autopilot.h"

#include "game/laptiming.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(btVector3)

class LapsTest : public QObject
{
    Q_OBJECT

private slots:
    void insideGate_data();
    void insideGate();
    void gatesInTheirOrder_data();
    void gatesInTheirOrder();
    void lapTimeTexts_data();
    void lapTimeTexts();
    void frameRates_data();
    void frameRates();
    void frameRateTextOfTheFirstFramesAfterARestart();
    void autopilotLapsEachTrack_data() { addTracks(); }
    void autopilotLapsEachTrack();
};

void LapsTest::insideGate_data()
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

void LapsTest::insideGate()
{
    QFETCH(btVector3, position);
    QFETCH(btVector3, centre);
    QFETCH(float, radius);
    QFETCH(bool, inside);
    QCOMPARE(::insideGate(position, centre, radius), inside);
}

void LapsTest::gatesInTheirOrder_data()
{
    QTest::addColumn<QVector<btVector3>>("path");
    QTest::addColumn<int>("laps");
    QTest::addColumn<bool>("checkpointAfter");

    const btVector3 start(0, 0, 0), checkpoint(100, 0, 0), between(50, 0, 0);
    QTest::newRow("start only") << QVector<btVector3>{start, start} << 0 << false;
    QTest::newRow("start, checkpoint") << QVector<btVector3>{start, checkpoint} << 0 << true;
    QTest::newRow("start, checkpoint, start") << QVector<btVector3>{start, between, checkpoint, between, start}
                                              << 1 << false;
    QTest::newRow("two laps") << QVector<btVector3>{start, checkpoint, start, checkpoint, start} << 2 << false;
    QTest::newRow("staying at the finish counts once")
        << QVector<btVector3>{checkpoint, start, start, start} << 1 << false;
    QTest::newRow("back to the start without the checkpoint")
        << QVector<btVector3>{start, between, start} << 0 << false;
    QTest::newRow("checkpoint twice, one lap")
        << QVector<btVector3>{checkpoint, between, checkpoint, start} << 1 << false;
}

void LapsTest::gatesInTheirOrder()
{
    QFETCH(QVector<btVector3>, path);
    QFETCH(int, laps);
    QFETCH(bool, checkpointAfter);

    bool passed = false;
    int counted = 0;
    for (const btVector3 &p : path)
        counted += passGates(p, btVector3(0, 0, 0), btVector3(100, 0, 0), 10, passed) ? 1 : 0;
    QCOMPARE(counted, laps);
    QCOMPARE(passed, checkpointAfter);

    // Overlapping gates: one frame in both completes a lap at once.
    passed = false;
    QVERIFY(passGates(btVector3(5, 0, 0), btVector3(0, 0, 0), btVector3(8, 0, 0), 10, passed));
    QVERIFY(!passed);
}

void LapsTest::lapTimeTexts_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("no lap yet") << 99999 << "99.999";
    QTest::newRow("65 432 ms") << 65432 << "65.432";
    QTest::newRow("100 500 ms") << 100500 << "100.5";
    QTest::newRow("no trailing zeros") << 12000 << "12";
    QTest::newRow("start of a lap") << 0 << "0";
    QTest::newRow("under a second") << 7 << "0.007";
    QTest::newRow("six digits round") << 123456789 << "123457";
    QTest::newRow("a million seconds") << 1000000000 << "1e+06";
}

void LapsTest::lapTimeTexts()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(lapTimeText(ms), text);
}

void LapsTest::frameRates_data()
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

void LapsTest::frameRates()
{
    QFETCH(int, frames);
    QFETCH(int, elapsedMs);
    QFETCH(double, previous);
    QFETCH(QString, text);
    QCOMPARE(frameRateText(frameRate(frames, elapsedMs, previous)), text);
}

// The frame counter restarts its clock every 100 frames; on a fast display the first frames
// after a restart take no measurable time. The text must still be a rate.
void LapsTest::frameRateTextOfTheFirstFramesAfterARestart()
{
    Race race(1);
    QVERIFY(race.start());
    const int shownBefore = GameViewProbe::frameCount(race.view);
    for (int frame = 0; frame < 250; ++frame) {
        race.view->repaint();
        QCOMPARE(GameViewProbe::frameCount(race.view), (shownBefore + frame) % 100 + 1);
        const double rate = GameViewProbe::frameRateShown(race.view);
        QVERIFY2(std::isfinite(rate) && rate >= 0, qPrintable(frameRateText(rate)));
        QVERIFY(!frameRateText(rate).contains("inf"));
    }
    QVERIFY(GameViewProbe::frameRateShown(race.view) > 0);
}

// From the start through the checkpoint and back: the lap counts and sets the best time; a
// second, slower lap counts but leaves the best; "r" after the checkpoint means the start
// gate, where the reset puts the truck, counts nothing.
void LapsTest::autopilotLapsEachTrack()
{
    QFETCH(int, track);
    QTemporaryDir scratch;
    const QString sensor = scratch.filePath("coord");
    QFile level(sensor);
    QVERIFY(level.open(QIODevice::WriteOnly));
    level.write("0 -980 0\n");
    level.close();

    Race race(track, appliedDefaults(), sensor);
    QVERIFY(race.start());
    QVERIFY(!GameViewProbe::keyboardSteering(race.view));
    Autopilot pilot(race, track, sensor);

    // The first lap: its time runs from the race's first show.
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
    const LapEvent first = pilot.laps[0];
    QVERIFY2(first.bestLapMs >= first.elapsedBeforeMs && first.bestLapMs <= first.elapsedBeforeMs + first.frameMs,
             qPrintable(QString("best %1, clock %2").arg(first.bestLapMs).arg(first.elapsedBeforeMs)));
    QVERIFY(first.bestLapMs < 99999);
    QVERIFY2(first.elapsedAfterMs <= first.frameMs + 1, qPrintable(QString::number(first.elapsedAfterMs)));
    const double oneLap = pilot.road.progress;
    QVERIFY2(oneLap > 0.9 && oneLap < 1.1, qPrintable(pilot.figures()));

    // The second lap is held back near the finish until it is slower than the first.
    const TrackInfo &info = *race.track;
    pilot.beforeFrame = [&] {
        if (GameViewProbe::checkpointPassed(race.view)
            && race.position().distance(info.startPosition) < info.gateRadius + 10) {
            while (GameViewProbe::lapElapsedMs(race.view) <= first.bestLapMs + 50)
                QThread::msleep(10);
        }
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 2; }, 150), qPrintable(pilot.figures()));
    const LapEvent second = pilot.laps[1];
    QVERIFY(second.elapsedBeforeMs > first.bestLapMs);
    QCOMPARE(second.bestLapMs, first.bestLapMs);
    QVERIFY2(second.elapsedAfterMs <= second.frameMs + 1, qPrintable(QString::number(second.elapsedAfterMs)));
    pilot.beforeFrame = nullptr;

    // Through the checkpoint once more, then "r": the truck is back inside the start gate.
    QVERIFY2(pilot.driveUntil([&] { return GameViewProbe::checkpointPassed(race.view); }, 150),
             qPrintable(pilot.figures()));
    race.key(QEvent::KeyPress, Qt::Key_R, "r", false);
    race.key(QEvent::KeyRelease, Qt::Key_R, "r", false);
    QVERIFY(!GameViewProbe::checkpointPassed(race.view));
    QVERIFY(race.position().distance(info.startPosition) < info.gateRadius);
    const int clockBefore = GameViewProbe::lapElapsedMs(race.view);
    for (int i = 0; i < 10; ++i)
        pilot.tick();
    QCOMPARE(int(pilot.laps.size()), 2);
    QCOMPARE(GameViewProbe::bestLapMs(race.view), first.bestLapMs);
    QVERIFY(GameViewProbe::lapElapsedMs(race.view) >= clockBefore);
    qInfo("Track %d: laps of %.1f s and %.1f s on the race's clock (%.3f s and %.3f s on the lap clock); %s",
          track, first.raceSeconds, second.raceSeconds - first.raceSeconds, first.bestLapMs / 1000.0,
          second.elapsedBeforeMs / 1000.0, qPrintable(pilot.figures()));
}

QTEST_MAIN(LapsTest)
#include "test_laps.moc"
