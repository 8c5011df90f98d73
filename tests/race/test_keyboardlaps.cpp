// A lap of every track at the keyboard, driven as a person drives: the key driver looks at the
// screen every 150 ms and holds or lets go of "w", Down, Left and Right. It must finish a lap
// within half as long again as the tilt sensor's driver takes for the same track, needing "u"
// at most twice. The key driver's lap runs in a race on the test's clock, faster than the
// wall's; the tilt driver's with the world alone.
#include "keydriver.h"
#include "worldpilot.h"

#include <QtTest>

class KeyboardLapsTest : public QObject
{
    Q_OBJECT

private slots:
    void keyDriverLapsEachTrack_data() { addTracksToLap(); }
    void keyDriverLapsEachTrack();
};

void KeyboardLapsTest::keyDriverLapsEachTrack()
{
    QFETCH(int, track);

    // The handset's driver first: its lap is the measure. It steers the world alone, as the
    // tilt sensor's driver steers a race (test_laps checks that a race's lap is the world's to
    // the millisecond).
    int tiltLapMs = 0;
    {
        WorldPilot pilot(track);
        QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
        tiltLapMs = pilot.laps[0].lapMs;
    }

    Race race(track);
    QVERIFY(race.start());
    QVERIFY(GameViewProbe::keyboardSteering(race.view));
    KeyDriver driver(race, track);
    const bool lapped = driver.driveLap(tiltLapMs * 3 / 1000.0);
    const int keyLapMs = GameViewProbe::bestLapMs(race.view).value_or(0);
    const QString figures = QStringLiteral("track %1: tilt %2 s; keys %3 s (%4 x), %5 resets, %6 s off the road, "
                                           "at most %7 off the centre line (the road is %8 wide)")
                                .arg(track).arg(tiltLapMs / 1000.0).arg(lapped ? keyLapMs / 1000.0 : -1.0)
                                .arg(lapped ? double(keyLapMs) / tiltLapMs : 0.0, 0, 'f', 2).arg(driver.resets)
                                .arg(driver.offRoadSeconds, 0, 'f', 1).arg(driver.furthestOff, 0, 'f', 1)
                                .arg(driver.design.roadWidth);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(lapped, qPrintable(figures));
    QVERIFY2(keyLapMs <= tiltLapMs * 3 / 2, qPrintable(figures));
    QVERIFY2(driver.resets <= 2, qPrintable(figures));
}

QTEST_MAIN(KeyboardLapsTest)
#include "test_keyboardlaps.moc"
