// Lap timing in a race's view: the lap and frame-rate clocks on the race's clock and through
// steps of the time of day, the frame-rate text, laps driven by a driver that steers with the
// tilt sensor, as on the handset, and the same lap at two displays' rates. The gates, the
// texts' numbers and laps of every track with the world alone are in test_laptiming.
#include "autopilot.h"
#include "worldpilot.h"

#include "world/laptiming.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

class LapsTest : public QObject
{
    Q_OBJECT

private slots:
    void lapAndFrameClocksKeepToTheRacesClock();
    void wallClockStepsLeaveTheLap_data();
    void wallClockStepsLeaveTheLap();
    void frameRateTextOfTheFirstFramesAfterARestart();
    void autopilotLaps();
    void lapTimesDoNotDependOnTheDisplay();
};

// The lap and the frame rate are timed on the clock the physics steps by: half a second of
// the wall clock with the race's clock held counts for neither; the race's clock moving on
// counts for both, to the millisecond, and a lap under way survives a change of clock.
void LapsTest::lapAndFrameClocksKeepToTheRacesClock()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(2);
    race.view->repaint();
    const int lapMs = GameViewProbe::lapElapsedMs(race.view);
    QCOMPARE(lapMs, 2000);

    QThread::msleep(500);
    QCoreApplication::processEvents();
    race.view->repaint();
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), lapMs);

    const int frames = GameViewProbe::frameCount(race.view);
    const int fpsMs = GameViewProbe::fpsElapsedMs(race.view);
    QVERIFY(frames % 100 != 0);  // the next frame does not restart the frame-rate clock
    race.wait(1.5);
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), lapMs + 1500);
    QCOMPARE(GameViewProbe::fpsElapsedMs(race.view), fpsMs + 1500);
    race.view->repaint();
    QCOMPARE(GameViewProbe::frameRateShown(race.view), (frames + 1) / ((fpsMs + 1500) / 1000.0));

    // Another clock, seven seconds ahead of this one: the lap goes on with its time so far.
    race.view->useTickClock([&race] { return race.now + 7000000000LL; });
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), lapMs + 1500);
    race.wait(0.25);
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), lapMs + 1750);
}

void LapsTest::wallClockStepsLeaveTheLap_data()
{
    QTest::addColumn<QByteArray>("offset");  // of the time of day, as libfaketime reads it
    QTest::addColumn<int>("stepSeconds");
    QTest::newRow("set an hour forward") << QByteArray("+1h") << 3600;
    QTest::newRow("daylight saving ends: an hour back") << QByteArray("-1h") << -3600;
    QTest::newRow("the network corrects it by 7 s back") << QByteArray("-7") << -7;
}

// A race on the game's own clock while the time of day is stepped under it, as when the
// network sets the clock or daylight saving ends. libfaketime steps the wall clock and leaves
// the monotonic one alone (the test runs so as test_laps_wall_clock_steps); the lap runs on
// through the step as the time the test measures on the monotonic clock.
void LapsTest::wallClockStepsLeaveTheLap()
{
    QFETCH(QByteArray, offset);
    QFETCH(int, stepSeconds);
    const QString offsetFile = qEnvironmentVariable("FAKETIME_TIMESTAMP_FILE");
    if (offsetFile.isEmpty())
        QSKIP("the time of day is stepped only under libfaketime: test_laps_wall_clock_steps");
    const auto setOffset = [&](const QByteArray &text) {
        QFile file(offsetFile);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text + "\n") > 0;
    };
    QVERIFY(setOffset("+0"));

    {
        GameWindow game;
        QVERIFY(game.waitUntilGo());
        QTest::qWait(100);

        QElapsedTimer outer;
        outer.start();
        const qint64 wallBefore = QDateTime::currentMSecsSinceEpoch();
        const int lapBefore = GameViewProbe::lapElapsedMs(game.view);
        QElapsedTimer inner;
        inner.start();
        QVERIFY(setOffset(offset));
        QTest::qWait(300);  // frames go on being drawn across the step
        const qint64 innerMs = inner.elapsed();
        const int lapAfter = GameViewProbe::lapElapsedMs(game.view);
        const qint64 wallAfter = QDateTime::currentMSecsSinceEpoch();
        const qint64 outerMs = outer.elapsed();

        // The time of day did jump, so a lap timed by it would have jumped too.
        const qint64 wallStep = wallAfter - wallBefore - outerMs;
        QVERIFY2(std::abs(wallStep - stepSeconds * 1000LL) < 1000, qPrintable(QString::number(wallStep)));
        const int lapRan = lapAfter - lapBefore;
        QVERIFY2(lapRan >= innerMs - 1 && lapRan <= outerMs + 1,
                 qPrintable(QString("lap ran %1 ms in %2..%3 ms").arg(lapRan).arg(innerMs).arg(outerMs)));
        QVERIFY2(GameViewProbe::frameRateShown(game.view) > 0, qPrintable(frameRateText(GameViewProbe::frameRateShown(game.view))));
        qInfo("time of day stepped %lld ms; the lap ran %d ms in %lld..%lld ms", wallStep, lapRan, innerMs, outerMs);
    }
    QVERIFY(setOffset("+0"));
}

// The frame counter restarts its clock every 100 frames; on a fast display the first frames
// after a restart take no measurable time. The text must still be a rate.
void LapsTest::frameRateTextOfTheFirstFramesAfterARestart()
{
    Race race(1);
    QVERIFY(race.start());
    const int shownBefore = GameViewProbe::frameCount(race.view);
    for (int frame = 0; frame < 250 || GameViewProbe::frameCount(race.view) != 50; ++frame) {
        race.view->repaint();
        QCOMPARE(GameViewProbe::frameCount(race.view), (shownBefore + frame) % 100 + 1);
        const double rate = GameViewProbe::frameRateShown(race.view);
        QVERIFY2(std::isfinite(rate) && rate >= 0, qPrintable(frameRateText(rate)));
        QVERIFY(!frameRateText(rate).contains("inf"));
        // A tick and a frame every 1/60 s of the race's clock.
        race.run(1.0 / 60);
    }
    // 50 frames in the 49 sixtieths of a second since the clock's restart.
    QCOMPARE(GameViewProbe::frameCount(race.view), 50);
    QCOMPARE(frameRateText(GameViewProbe::frameRateShown(race.view)), QString("61.27 fps"));
}

// From the start through every gate and back, in a race's view steered through its sensor
// file and its keys: the lap counts and sets the best time; a second, slower lap counts but
// leaves the best; "r" after the last gate means the start gate, where the reset puts the
// truck, counts nothing. The same laps of every track with the world alone are in
// test_laptiming.
void LapsTest::autopilotLaps()
{
    const int track = 1;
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

    // The first lap: its time runs from go, 3 s after the race's first show.
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
    const LapEvent first = pilot.laps[0];
    // The lap clock is the race's clock: the lap took as long as the race since go, up to the
    // time of the step that ended it, and the next one starts there.
    QVERIFY2(first.bestLapMs >= first.elapsedBeforeMs && first.bestLapMs <= first.elapsedBeforeMs + 17,
             qPrintable(QString("best %1, before the tick %2").arg(first.bestLapMs).arg(first.elapsedBeforeMs)));
    const qint64 sinceGoMs = (std::llround(first.raceSeconds * 1e9) - countGoNs) / 1000000;
    QVERIFY2(first.bestLapMs <= sinceGoMs && first.bestLapMs >= sinceGoMs - 17,
             qPrintable(QString("best %1, %2 ms since go").arg(first.bestLapMs).arg(sinceGoMs)));
    QVERIFY(first.elapsedAfterMs <= 17);
    const double oneLap = pilot.road.progress;
    QVERIFY2(oneLap > 0.9 && oneLap < 1.1, qPrintable(pilot.figures()));
    // The same driver with the world alone, as test_laptiming drives every track: the same lap,
    // to the millisecond, however the race's view reads the sensor and the keys and draws.
    WorldPilot alone(track);
    QVERIFY2(alone.driveUntil([&] { return alone.laps.size() == 1; }, 150), qPrintable(alone.figures()));
    QCOMPARE(first.bestLapMs, alone.laps[0].lapMs);

    // The second lap is held back near the finish until it is slower than the first.
    const TrackInfo &info = *race.track;
    pilot.beforeTick = [&] {
        if (GameViewProbe::lapGatesVisited(race.view)
            && race.position().distance(info.startPosition) < info.gateRadius + 10) {
            const int lapMs = GameViewProbe::lapElapsedMs(race.view);
            if (lapMs <= first.bestLapMs + 50)
                race.wait((first.bestLapMs + 51 - lapMs) / 1000.0);
        }
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 2; }, 150), qPrintable(pilot.figures()));
    const LapEvent second = pilot.laps[1];
    QVERIFY(second.elapsedBeforeMs > first.bestLapMs);
    QCOMPARE(second.bestLapMs, first.bestLapMs);
    QVERIFY(second.elapsedAfterMs <= 17);
    pilot.beforeTick = nullptr;

    // Through every gate once more, then "r": the truck is back inside the start gate.
    QVERIFY2(pilot.driveUntil([&] { return GameViewProbe::lapGatesVisited(race.view); }, 150),
             qPrintable(pilot.figures()));
    race.key(QEvent::KeyPress, Qt::Key_R, "r", false);
    race.key(QEvent::KeyRelease, Qt::Key_R, "r", false);
    QVERIFY(!GameViewProbe::lapGatesVisited(race.view));
    QVERIFY(race.position().distance(info.startPosition) < info.gateRadius);
    const int clockBefore = GameViewProbe::lapElapsedMs(race.view);
    for (int i = 0; i < 10; ++i)
        pilot.tick();
    QCOMPARE(int(pilot.laps.size()), 2);
    QCOMPARE(GameViewProbe::bestLapMs(race.view), std::optional<int>(first.bestLapMs));
    QVERIFY(GameViewProbe::lapElapsedMs(race.view) > clockBefore);
    qInfo("Track %d: laps of %.1f s and %.1f s on the race's clock (%.3f s and %.3f s on the lap clock); %s",
          track, first.raceSeconds, second.raceSeconds - first.raceSeconds, first.bestLapMs / 1000.0,
          second.elapsedBeforeMs / 1000.0, qPrintable(pilot.figures()));
}

// The same driving seen on a 60 Hz and on a 144 Hz display, a frame on every tick of each:
// the same steps of the world, so the same lap in the same time. A lap at 144 Hz is thousands
// of frames, a quarter of an hour of softpipe's under the sanitizers: there both displays
// drive the lap's first 2 s, and the truck must be at the same place on the road after them.
void LapsTest::lapTimesDoNotDependOnTheDisplay()
{
    QTemporaryDir scratch;
    std::vector<int> bestLaps;
    std::vector<double> progress;
    for (long displayHz : {60L, 144L}) {
        const QString sensor = scratch.filePath(QString("coord%1").arg(displayHz));
        QFile level(sensor);
        QVERIFY(level.open(QIODevice::WriteOnly));
        level.write("0 -980 0\n");
        level.close();
        Race race(1, appliedDefaults(), sensor);
        race.view->useRefreshRate(double(displayHz));
        QVERIFY(race.start());
        Autopilot pilot(race, 1, sensor);
        pilot.displayHz = displayHz;
        if (sanitizerBuild) {
            QVERIFY(!pilot.driveUntil([&] { return !pilot.laps.empty(); }, 2));
            bestLaps.push_back(GameViewProbe::lapElapsedMs(race.view));
            progress.push_back(pilot.road.progress);
            qInfo("%ld Hz: %.3f of a lap in %.3f s, %ld ticks", displayHz, pilot.road.progress,
                  bestLaps.back() / 1000.0, pilot.displayTicks);
            continue;
        }
        QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
        bestLaps.push_back(pilot.laps[0].bestLapMs);
        progress.push_back(pilot.road.progress);
        qInfo("%ld Hz: a lap of %.3f s, %ld ticks", displayHz, pilot.laps[0].bestLapMs / 1000.0, pilot.displayTicks);
    }
    QCOMPARE(bestLaps[1], bestLaps[0]);
    QCOMPARE(progress[1], progress[0]);
}

QTEST_MAIN(LapsTest)
#include "test_laps.moc"
