// The sounds' own rules, without a pipeline: the engine's playback rate for the truck's speed,
// kept within its element's range, and what the menu's Music box asks of the music.
#include "sound/enginerate.h"
#include "sound/menumusic.h"

#include <QtTest>

// Checks two rules that are plain functions of their arguments, so neither sound nor an
// application object is needed. One table gives speeds and a permitted range with the playback
// rate expected; the other gives check box states with the action expected.
Q_DECLARE_METATYPE(MusicAction)

class SoundRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void rateForTheSpeed_data();
    void rateForTheSpeed();
    void musicBoxStates_data();
    void musicBoxStates();
};

void SoundRulesTest::rateForTheSpeed_data()
{
    // The rows follow 0.7 + 0.013 x the speed without its sign, then held within the range: 54
    // km/h either way gives 0.7 + 0.702 = 1.402, and 4000 gives 52.7, cut to 40.
    QTest::addColumn<double>("kmh");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("rate");
    // The speed element's own range, 0.1 to 40.
    QTest::newRow("100 km/h backwards doubles and more") << -100.0 << 0.1 << 40.0 << 2.0;
    QTest::newRow("54 km/h backwards, once below the range") << -54.0 << 0.1 << 40.0 << 1.402;
    QTest::newRow("standing still idles") << 0.0 << 0.1 << 40.0 << 0.7;
    QTest::newRow("54 km/h") << 54.0 << 0.1 << 40.0 << 1.402;
    QTest::newRow("100 km/h doubles and more") << 100.0 << 0.1 << 40.0 << 2.0;
    QTest::newRow("walking pace backwards") << -5.0 << 0.1 << 40.0 << 0.765;
    QTest::newRow("fast, inside the range") << 250.0 << 0.1 << 40.0 << 3.95;
    QTest::newRow("faster than the range") << 4000.0 << 0.1 << 40.0 << 40.0;
    QTest::newRow("backwards faster than the range") << -4000.0 << 0.1 << 40.0 << 40.0;
    // Another element's range is kept as well.
    QTest::newRow("narrower range, top") << -100.0 << 0.5 << 1.5 << 1.5;
    // The idle rate of 0.7 lies under this range, so the lower bound comes out instead.
    QTest::newRow("narrower range, bottom") << 0.0 << 0.8 << 1.5 << 0.8;
}

void SoundRulesTest::rateForTheSpeed()
{
    QFETCH(double, kmh);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(double, rate);
    QCOMPARE(engineRate(kmh, RateRange{lowest, highest}), rate);
    qInfo("%.0f km/h: rate %.3f", kmh, engineRate(kmh, RateRange{lowest, highest}));
}

void SoundRulesTest::musicBoxStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<MusicAction>("action");
    QTest::newRow("checked plays") << int(Qt::Checked) << MusicAction::Play;
    QTest::newRow("unchecked pauses") << int(Qt::Unchecked) << MusicAction::Pause;
    QTest::newRow("partly checked leaves it") << int(Qt::PartiallyChecked) << MusicAction::Nothing;
    // The state is a plain int, and Qt::CheckState has only the values 0, 1 and 2; any other
    // number must leave the music as it is.
    QTest::newRow("out of range leaves it") << 7 << MusicAction::Nothing;
    QTest::newRow("negative leaves it") << -1 << MusicAction::Nothing;
}

void SoundRulesTest::musicBoxStates()
{
    QFETCH(int, state);
    QFETCH(MusicAction, action);
    QCOMPARE(musicActionFor(state), action);
}

QTEST_APPLESS_MAIN(SoundRulesTest)
#include "test_soundrules.moc"
