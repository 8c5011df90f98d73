// The count at a race's start in real races on the test's own clock: "3", "2", "1" and "go"
// at their moments, large in the middle of the picture, with the truck held on the line while
// "w" is held and let go at go, where the lap clock starts; then a fresh start by Backspace,
// the controller's Back and the touch screen's button, each putting the race back as it opened
// with the count again, and "r", which leaves the lap running.
#include "autopilot.h"
#include "race.h"
#include "virtualpad.h"

#include "overlay/touchlayout.h"

#include <QTemporaryDir>
#include <QTouchEvent>
#include <QtTest>

#include <cmath>

namespace {

// A tick at exactly `seconds` of the race's clock, after ticks 60 a second up to it.
void tickTo(Race &race, double seconds)
{
    while (race.clockSeconds + 1.0 / 60 < seconds - 1e-9)
        race.run(1.0 / 60);
    if (seconds <= race.clockSeconds)
        return;
    race.clockSeconds = seconds;
    race.now = race.clockNow();
    GameViewProbe::tick(race.view);
}

// Where the frame with every text differs from the same moment with the specified three alone,
// in the middle of the picture, away from the texts along its edges and the map.
QRect countInk(Race &race)
{
    GameViewProbe::holdPose(race.view);
    const QImage full = paintedFrame(race.view);
    race.view->useRaceTexts(RaceTexts::specified);
    const QImage plain = paintedFrame(race.view);
    race.view->useRaceTexts(RaceTexts::all);
    const QRect middle(full.width() / 4, full.height() / 5, full.width() / 2, full.height() * 3 / 5);
    QRect ink;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (full.pixel(x, y) != plain.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

double forwardOf(const btTransform &start, const btVector3 &now)
{
    return double((now - start.getOrigin()).dot(start.getBasis().getColumn(2)));
}

QTouchDevice *touchScreen()
{
    static QTouchDevice *device = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    return device;
}

enum class Restart { Backspace, PadBack, TouchButton };

} // namespace

Q_DECLARE_METATYPE(Restart)

class StartCountTest : public QObject
{
    Q_OBJECT

private slots:
    void countShownAndTruckHeldUntilGo_data() { addTracks(); }
    void countShownAndTruckHeldUntilGo();
    void freshStartPutsTheRaceBackAsItOpened_data();
    void freshStartPutsTheRaceBackAsItOpened();
    void resetLeavesTheLapRunning();
};

void StartCountTest::countShownAndTruckHeldUntilGo()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.startCounting());
    // Where the race opened with the truck, before its first step.
    const btTransform start = race.place(race.chassis());
    const float enginePower = GameViewProbe::carSettings(race.view)->enginePower;
    const float brakePower = GameViewProbe::carSettings(race.view)->brakePower;
    // "w" held from the count's first moment on.
    race.press(Qt::Key_W, "w");

    struct Moment
    {
        double at;
        const char *text;
        bool held;
    };
    const Moment moments[] = {{0.0, "3", true},   {0.5, "3", true},    {0.999, "3", true}, {1.0, "2", true},
                              {1.999, "2", true}, {2.0, "1", true},    {2.999, "1", true}, {3.0, "go", false},
                              {3.5, "go", false}, {3.999, "go", false}, {4.0, "", false},   {5.0, "", false}};
    for (const Moment &m : moments) {
        tickTo(race, m.at);
        const QString at = QStringLiteral("Track %1 at %2 s").arg(track).arg(m.at);
        QCOMPARE(GameViewProbe::countText(race.view), QString::fromLatin1(m.text));
        const btWheelInfo &rear = GameViewProbe::vehicle(race.view)->getWheelInfo(2);
        const double forward = forwardOf(start, race.position());
        if (m.held) {
            // On its brakes, its engine idle, however "w" is held; it only settles.
            QVERIFY2(!GameViewProbe::lapClockRunning(race.view), qPrintable(at));
            QCOMPARE(GameViewProbe::lapElapsedMs(race.view), 0);
            QVERIFY2(std::fabs(forward) < 0.05, qPrintable(at + QStringLiteral(": %1 forward").arg(forward)));
            if (m.at > 0) {
                QCOMPARE(rear.m_engineForce, 0.0f);
                QCOMPARE(rear.m_brake, brakePower);
            }
        } else {
            // The lap clock from go, on the race's clock.
            QVERIFY2(GameViewProbe::lapClockRunning(race.view), qPrintable(at));
            QCOMPARE(GameViewProbe::lapElapsedMs(race.view), int(std::lround((m.at - 3.0) * 1000)));
        }
        if (m.at == 2.999)
            QVERIFY2(race.position().y() < start.getOrigin().y(), qPrintable(at + ": not settled"));
        if (m.at == 3.5) {
            QCOMPARE(rear.m_engineForce, enginePower);
            QVERIFY2(forward > 0.2, qPrintable(at + QStringLiteral(": %1 forward").arg(forward)));
        }
        if (m.at == 5.0)
            QVERIFY2(forward > 3, qPrintable(at + QStringLiteral(": %1 forward").arg(forward)));
    }

    if (track != 1)
        return;
    // Large in the middle: the count's ink a fifth of the view's height, centred across it;
    // after go's second, nothing there.
    Race shown(track);
    QVERIFY(shown.startCounting());
    tickTo(shown, 0.5);
    const QRect three = countInk(shown);
    const int h = shown.view->height(), w = shown.view->width();
    const QString figures = QStringLiteral("\"3\" drawn over (%1, %2) %3 x %4 of %5 x %6")
                                .arg(three.x()).arg(three.y()).arg(three.width()).arg(three.height()).arg(w).arg(h);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(three.height() > h / 5 * 0.9 && three.height() < h / 5 * 1.35, qPrintable(figures));
    QVERIFY2(std::abs(three.center().x() - w / 2) <= 4 && std::abs(three.center().y() - h / 2) <= 8,
             qPrintable(figures));
    tickTo(shown, 3.5);
    const QRect go = countInk(shown);
    QVERIFY2(!go.isEmpty() && std::abs(go.center().x() - w / 2) <= 4, "\"go\" is not shown in the middle");
    tickTo(shown, 4.0);
    QVERIFY(countInk(shown).isEmpty());
}

void StartCountTest::freshStartPutsTheRaceBackAsItOpened_data()
{
    QTest::addColumn<Restart>("restart");
    QTest::addColumn<bool>("lapFirst");
    QTest::newRow("Backspace after a lap") << Restart::Backspace << true;
    QTest::newRow("the controller's Back") << Restart::PadBack << false;
    QTest::newRow("the touch screen's button") << Restart::TouchButton << false;
}

// After driving: the truck and the crates at their starts, the lap clock at 0 and the count
// again, "w" held through it to no avail until go; the race's best lap, its laps and the
// track's record stay.
void StartCountTest::freshStartPutsTheRaceBackAsItOpened()
{
    QFETCH(Restart, restart);
    QFETCH(bool, lapFirst);
    const int track = 1;
    VirtualPad pad;
    if (restart == Restart::PadBack)
        QVERIFY2(pad.plugIn(), SDL_GetError());
    QTemporaryDir scratch;
    const QString sensor = scratch.filePath("coord");
    writeSensorLine(sensor, "0 -980 0\n");
    Race race(track, appliedDefaults(), sensor);
    QVERIFY(race.startCounting());
    // The bodies as the race opened, before its first step.
    const btTransform start = race.place(race.chassis());
    std::vector<btVector3> crateStarts;
    for (btRigidBody *crate : GameViewProbe::crates(race.view))
        crateStarts.push_back(race.place(crate).getOrigin());
    QVERIFY(race.passCount());
    if (lapFirst) {
        Autopilot pilot(race, track, sensor);
        QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
        QVERIFY(GameViewProbe::recordsRead(race.view));
    }
    race.press(Qt::Key_W, "w");
    race.run(2);
    QVERIFY(forwardOf(start, race.position()) > 2 || lapFirst);
    const std::optional<int> bestLap = GameViewProbe::bestLapMs(race.view);
    const int laps = GameViewProbe::lapsCompleted(race.view);
    const std::optional<int> record = GameViewProbe::recordMs(race.view);
    QCOMPARE(laps, lapFirst ? 1 : 0);
    QVERIFY(GameViewProbe::lapElapsedMs(race.view) >= 2000);

    qint64 restartedAt = race.now;
    switch (restart) {
    case Restart::Backspace:
        race.press(Qt::Key_Backspace, QString());
        race.release(Qt::Key_Backspace, QString());
        break;
    case Restart::PadBack:
        // The controller is read at the next tick, which starts afresh.
        pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true);
        for (int tick = 0; tick < 30 && !GameViewProbe::countWaiting(race.view); ++tick)
            race.run(1.0 / 60);
        restartedAt = race.now;
        pad.setButton(SDL_CONTROLLER_BUTTON_BACK, false);
        break;
    case Restart::TouchButton: {
        const QPointF button = touchLayout(race.view->size(), GameViewProbe::keyboardSteering(race.view)).restart.center();
        QTest::touchEvent(race.view, touchScreen()).press(0, button.toPoint(), race.view);
        QTest::touchEvent(race.view, touchScreen()).release(0, button.toPoint(), race.view);
        break;
    }
    }
    QVERIFY(GameViewProbe::countWaiting(race.view));
    QCOMPARE(GameViewProbe::countText(race.view), QStringLiteral("3"));
    QVERIFY(!GameViewProbe::lapClockRunning(race.view));
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), 0);
    QCOMPARE(GameViewProbe::gatesPassed(race.view), 0);
    QVERIFY2(race.position().distance(start.getOrigin()) < 0.05,
             qPrintable(QString::number(double(race.position().distance(start.getOrigin())))));
    const QList<btRigidBody *> &crates = GameViewProbe::crates(race.view);
    for (int i = 0; i < crates.size(); ++i)
        QVERIFY2(race.place(crates[i]).getOrigin().distance(crateStarts[size_t(i)]) < 0.05, qPrintable(QString::number(i)));
    QCOMPARE(GameViewProbe::bestLapMs(race.view), bestLap);
    QCOMPARE(GameViewProbe::lapsCompleted(race.view), laps);
    QCOMPARE(GameViewProbe::recordMs(race.view), record);

    // "w" still held: the count holds the truck to its go, 3 s after the fresh start.
    const double restartSeconds = restartedAt / 1e9;
    tickTo(race, restartSeconds + 2.9);
    QCOMPARE(GameViewProbe::countText(race.view), QStringLiteral("1"));
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), 0);
    QVERIFY2(std::fabs(forwardOf(start, race.position())) < 0.05,
             qPrintable(QString::number(forwardOf(start, race.position()))));
    tickTo(race, restartSeconds + 4.0);
    QCOMPARE(GameViewProbe::countText(race.view), QString());
    QVERIFY2(std::abs(GameViewProbe::lapElapsedMs(race.view) - 1000) <= 1,
             qPrintable(QString::number(GameViewProbe::lapElapsedMs(race.view))));
    QVERIFY(forwardOf(start, race.position()) > 0.5);
    QCOMPARE(GameViewProbe::lapsCompleted(race.view), laps);
}

// "r" puts the bodies back and nothing more: no count, the lap clock runs on, the truck
// drives on at once.
void StartCountTest::resetLeavesTheLapRunning()
{
    Race race(1);
    QVERIFY(race.startCounting());
    const btTransform start = race.place(race.chassis());
    QVERIFY(race.passCount());
    race.press(Qt::Key_W, "w");
    race.run(2);
    const int before = GameViewProbe::lapElapsedMs(race.view);
    QCOMPARE(before, 2000);
    race.press(Qt::Key_R, "r");
    race.release(Qt::Key_R, "r");
    QVERIFY(race.position().distance(start.getOrigin()) < 0.05);
    QVERIFY(!GameViewProbe::countWaiting(race.view));
    QCOMPARE(GameViewProbe::countText(race.view), QString());
    race.run(1.0 / 60);
    QCOMPARE(GameViewProbe::vehicle(race.view)->getWheelInfo(2).m_engineForce,
             GameViewProbe::carSettings(race.view)->enginePower);
    race.run(2 - 1.0 / 60);
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), before + 2000);
    const double forward = forwardOf(start, race.position());
    QVERIFY2(forward > 1, qPrintable(QString::number(forward)));
}

QTEST_MAIN(StartCountTest)
#include "test_startcount.moc"
