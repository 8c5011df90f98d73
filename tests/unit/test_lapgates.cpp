// The lap's gates without a display: where each track's gates stand along its road, the rule
// of passing them in their order, a table of drives through them on the lap clock, and a
// driver cutting straight across the grass from gate to gate, with the world stepped alone.
#include "grassdriver.h"
#include "worldpilot.h"

#include "world/lapgates.h"
#include "world/laptimer.h"
#include "world/trackgates.h"
#include "world/trackinfo.h"

#include <QtTest>

#include <cmath>
#include <memory>

class LapGatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gatesAlongEachRoad_data();
    void gatesAlongEachRoad();
    void gatesOfAnUnknownTrack();
    void gateOrders_data();
    void gateOrders();
    void noShortCutBeatsTheRoad_data();
    void noShortCutBeatsTheRoad();
};

void LapGatesTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
}

namespace {

// How far along the closed road each point lies from the first, and the whole loop last.
std::vector<double> metresAlong(const std::vector<trackdesign::Waypoint> &road)
{
    std::vector<double> metres(road.size() + 1, 0.0);
    for (std::size_t i = 0; i < road.size(); ++i) {
        const trackdesign::Waypoint &a = road[i], &b = road[(i + 1) % road.size()];
        metres[i + 1] = metres[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    return metres;
}

} // namespace

void LapGatesTest::gatesAlongEachRoad_data()
{
    QTest::addColumn<int>("track");
    for (int track = 1; track <= 3; ++track)
        QTest::newRow(qPrintable(QString("Track %1").arg(track))) << track;
}

// Measured along the road's own centre line: every gate on it, 1.5 above the road, as wide as
// the road, 60 to 90 m of road from the one before (the start before the first), in driving
// order; the checkpoint one of them, where and as large as the track gives it; the finish the
// start gate. The stretch from the last gate to the finish may be longer by the finish gate's
// radius: a truck enters that gate so much before its centre (Track 1's checkpoint lies
// 98.7 m before the start, too short a stretch for a gate between).
void LapGatesTest::gatesAlongEachRoad()
{
    QFETCH(int, track);
    const std::unique_ptr<TrackInfo> info(createTrackInfo(track));
    const trackdesign::Design &design = trackdesign::design(track);
    const TrackGates gates = trackGates(*info);

    const std::vector<trackdesign::Waypoint> road = trackdesign::centreLine(design, 0.25);
    const std::vector<double> metres = metresAlong(road);
    auto alongRoad = [&](const btVector3 &p) {
        const trackdesign::RoadProbe probe = trackdesign::nearestOnRoad(road, p.x(), p.z());
        const std::size_t i = std::size_t(probe.along);
        return metres[i] + (probe.along - double(i)) * (metres[i + 1] - metres[i]);
    };

    QCOMPARE(gates.finish.centre, info->startPosition);
    QCOMPARE(gates.finish.radius, info->gateRadius);
    QVERIFY(gates.along.size() >= 3);
    int checkpoints = 0;
    double before = 0;
    QString spacings;
    for (const LapGate &gate : gates.along) {
        const trackdesign::RoadProbe probe = trackdesign::nearestOnRoad(road, gate.centre.x(), gate.centre.z());
        if (gate.centre == info->checkpoint) {
            ++checkpoints;
            QCOMPARE(gate.radius, info->gateRadius);
        } else {
            QCOMPARE(gate.radius, float(design.roadWidth));
            QVERIFY2(probe.distance < 0.1, qPrintable(QString::number(probe.distance)));
            QVERIFY2(std::fabs(gate.centre.y() - (probe.ground + 1.5)) < 0.05, qPrintable(QString::number(gate.centre.y())));
        }
        const double at = alongRoad(gate.centre);
        spacings += QString::number(at - before, 'f', 1) + " ";
        QVERIFY2(at - before >= 60 && at - before <= 90, qPrintable(spacings));
        before = at;
    }
    const double last = metres.back() - before;
    spacings += QString::number(last, 'f', 1);
    QVERIFY2(last >= 60 && last <= 90 + double(info->gateRadius), qPrintable(spacings));
    QCOMPARE(checkpoints, 1);
    qInfo("Track %d: %d gates, metres of road between them: %s", track, int(gates.along.size()), qPrintable(spacings));
}

// A track the game has no road for keeps the two gates it gives: the checkpoint, the start.
void LapGatesTest::gatesOfAnUnknownTrack()
{
    const TrackInfo info(":/textures/elsewhere.obj", ":/textures/elsewhere.png", btVector3(1, 2, 3), 0,
                         btVector3(40, 2, 3), 7);
    const TrackGates gates = trackGates(info);
    QCOMPARE(int(gates.along.size()), 1);
    QCOMPARE(gates.along[0].centre, info.checkpoint);
    QCOMPARE(gates.along[0].radius, 7.0f);
    QCOMPARE(gates.finish.centre, info.startPosition);
    QCOMPARE(gates.finish.radius, 7.0f);
}

namespace {

// Three gates and the finish, each 10 wide: A and B overlap, and so do C and the finish.
TrackGates threeGates()
{
    TrackGates gates;
    gates.finish = {btVector3(0, 0, 0), 10};
    gates.along = {{btVector3(100, 0, 0), 10}, {btVector3(112, 0, 0), 10}, {btVector3(0, 0, 14), 10}};
    return gates;
}

// Where the truck is at one step: within one gate alone, within two that overlap, or away.
btVector3 placeOf(const QString &token)
{
    if (token == "S") return btVector3(0, 0, -5);
    if (token == "A") return btVector3(94, 0, 0);
    if (token == "B") return btVector3(118, 0, 0);
    if (token == "AB") return btVector3(106, 0, 0);
    if (token == "C") return btVector3(0, 0, 20);
    if (token == "CS") return btVector3(0, 0, 7);
    return btVector3(500, 0, 0);
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

void LapGatesTest::gateOrders_data()
{
    // One step a second from the race's start; "-" is away from every gate, "r" the reset key.
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QList<int>>("laps");          // the laps that counted, in ms
    QTest::addColumn<QString>("states");           // the running lap's gates: a(head), p(assed), m(issed)
    QTest::addColumn<bool>("missed");
    QTest::addColumn<int>("clockMs");              // the lap clock after the last step
    QTest::addColumn<QList<int>>("gateMs");        // the lap's time at its gates: the last counted lap's

    const QList<int> none;
    QTest::newRow("in order: counts") << "S - A B C S" << QList<int>{6000} << "aaa" << false << 0
                                      << QList<int>{3000, 4000, 5000};
    QTest::newRow("in order, two laps") << "S A B C S A - B C S" << QList<int>{5000, 5000} << "aaa" << false << 0
                                        << QList<int>{1000, 3000, 4000};
    QTest::newRow("one skipped: said missed") << "S A C" << none << "pmp" << true << 3000 << none;
    QTest::newRow("one skipped: the lap does not count, the next starts")
        << "S A C S" << none << "aaa" << false << 0 << none;
    QTest::newRow("one skipped, then the next lap counts")
        << "S A C S A B C S" << QList<int>{4000} << "aaa" << false << 0 << QList<int>{1000, 2000, 3000};
    QTest::newRow("driven backwards: nothing counts")
        << "S C B A S C B A S" << none << "aaa" << false << 0 << none;
    QTest::newRow("driven backwards: the first gate met misses those before")
        << "S C B A" << none << "mmp" << true << 4000 << none;
    QTest::newRow("r in the middle: every gate again, the clock runs on")
        << "S A B r C S" << none << "aaa" << false << 0 << none;
    QTest::newRow("r in the middle, then all of them")
        << "S A B r - A B C S" << QList<int>{9000} << "aaa" << false << 0 << QList<int>{6000, 7000, 8000};
    QTest::newRow("r clears a missed lap") << "S A C r" << none << "aaa" << false << 4000 << none;
    QTest::newRow("the start without the gates changes nothing") << "S - S - S" << none << "aaa" << false << 5000 << none;
    QTest::newRow("rolled back into the start at the beginning")
        << "S - S A B C S" << QList<int>{7000} << "aaa" << false << 0 << QList<int>{4000, 5000, 6000};
    QTest::newRow("the start crossed again after a lap") << "S A B C S - S" << QList<int>{5000} << "aaa" << false
                                                          << 2000 << QList<int>{2000, 3000, 4000};
    QTest::newRow("staying at the finish counts once") << "A B C S S S" << QList<int>{4000} << "aaa" << false
                                                        << 2000 << QList<int>{1000, 2000, 3000};
    QTest::newRow("the start before the last gate changes nothing")
        << "S A B S" << none << "ppa" << false << 4000 << none;
    QTest::newRow("a gate twice, one lap") << "S A - A B C S" << QList<int>{7000} << "aaa" << false << 0
                                           << QList<int>{2000, 5000, 6000};
    QTest::newRow("overlapping gates pass together in one step")
        << "S AB C S" << QList<int>{4000} << "aaa" << false << 0 << QList<int>{2000, 2000, 3000};
    QTest::newRow("the last gate and the finish in one step")
        << "S A B CS" << QList<int>{4000} << "aaa" << false << 0 << QList<int>{2000, 3000, 4000};
}

void LapGatesTest::gateOrders()
{
    QFETCH(QString, drive);
    QFETCH(QList<int>, laps);
    QFETCH(QString, states);
    QFETCH(bool, missed);
    QFETCH(int, clockMs);
    QFETCH(QList<int>, gateMs);

    LapTimer timer;
    timer.useGates(threeGates());
    timer.beginLap(0);
    QList<int> counted;
    qint64 now = 0;
    for (const QString &token : drive.split(' ')) {
        now += 1000000000;
        if (token == "r") {
            timer.clearGates();
            continue;
        }
        if (const std::optional<int> lapMs = timer.timeLap(placeOf(token), now))
            counted << *lapMs;
    }
    QString shown;
    for (GateState state : timer.gates.states())
        shown += state == GateState::ahead ? 'a' : state == GateState::passed ? 'p' : 'm';
    QCOMPARE(counted, laps);
    QCOMPARE(timer.lapsCompleted, int(laps.size()));
    QCOMPARE(shown, states);
    QCOMPARE(timer.gates.missed(), missed);
    QCOMPARE(timer.lapClock.elapsedMs(now), clockMs);
    QCOMPARE(QList<int>(timer.completedGateMs.begin(), timer.completedGateMs.end()), gateMs);
    if (!laps.isEmpty())
        QCOMPARE(timer.bestLapMs, std::optional<int>(*std::min_element(laps.begin(), laps.end())));
}

void LapGatesTest::noShortCutBeatsTheRoad_data()
{
    gatesAlongEachRoad_data();
}

// "w" held all the way and the truck aimed straight at the next gate, across the grass: no
// lap of it is faster than the road allows. The road's pace is the autopilot's, its road
// follower with "w" held all the way too (it stays on the road at full speed). The bound
// lets the shortcut keep what driving straight from gate centre to gate centre saves over the
// road at that pace, and 5 % more for cutting inside the gates' rims and for laps of the road
// varying among themselves. Before the gates along the road, the same driver aiming at the
// checkpoint and then the start lapped Tracks 1 and 3 in well under half the road's time.
void LapGatesTest::noShortCutBeatsTheRoad()
{
    QFETCH(int, track);
    WorldPilot road(track);
    road.cruiseKmh = 1000;
    QVERIFY2(road.driveUntil([&] { return road.laps.size() >= 3; }, 200), qPrintable(road.figures()));
    int roadBestMs = road.laps[0].lapMs;
    for (const WorldLap &lap : road.laps)
        roadBestMs = std::min(roadBestMs, lap.lapMs);

    const TrackGates gates = trackGates(*road.drive.track);
    double straight = 0;
    btVector3 from = gates.finish.centre;
    for (const LapGate &gate : gates.along) {
        straight += double((gate.centre - from).length());
        from = gate.centre;
    }
    straight += double((gates.finish.centre - from).length());
    const double roadMetres = metresAlong(trackdesign::centreLine(trackdesign::design(track), 0.25)).back();
    const double boundMs = roadBestMs * straight / roadMetres * 0.95;

    GrassDriver grass(track, [](const WorldDriver &drive) {
        const LapGates &lap = drive.laps.gates;
        return lap.allVisited() ? lap.finish().centre : lap.along()[size_t(lap.next())].centre;
    });
    grass.driveLaps(3, 200);
    QString laps;
    for (int lapMs : grass.laps)
        laps += QString::number(lapMs / 1000.0, 'f', 3) + " ";
    qInfo("Track %d: across the grass %s(none faster than %.3f s); the road's best at full throttle %.3f s",
          track, qPrintable(laps), boundMs / 1000.0, roadBestMs / 1000.0);
    for (int lapMs : grass.laps)
        QVERIFY2(lapMs >= boundMs, qPrintable(laps));
}

QTEST_GUILESS_MAIN(LapGatesTest)
#include "test_lapgates.moc"
