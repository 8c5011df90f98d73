// A race's physics in its view and its tick: the world built from the tuning the view was
// given, the truck standing, driving, steering by tilt and by keys, braking and reset, the
// pace of the simulation against the clock, the sensor file steering, and what a race gives
// back. The world alone, the crate tower and coasting are checked without a display, in
// test_world; the accelerometer line and the keyboard's tilt in test_tiltreadings.
#include "bulletblocks.h"
#include "race.h"

#include "device/accelerometer.h"
#include "gfx/objmodel.h"

#include "roadfollower.h"
#include "worlddriver.h"
#include "worldstart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

QTemporaryDir *scratch = nullptr;

} // namespace

class RaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void worldIsBuiltFromTheTuning_data();
    void worldIsBuiltFromTheTuning();
    void truckSettlesThenDrivesForward_data() { addTracks(); }
    void truckSettlesThenDrivesForward();
    void tiltAndArrowKeysSteer_data() { addTracks(); }
    void tiltAndArrowKeysSteer();
    void brakesHoldWhileTheKeyIsDown();
    void driveKeyActsOnTheNextStep();
    void resetPutsEveryBodyBackAtRest();
    void standingTruckAnswersTheKeysAfterEveryReset_data() { addTracks(); }
    void standingTruckAnswersTheKeysAfterEveryReset();
    void truckLeftAloneStaysPut_data() { addTracks(); }
    void truckLeftAloneStaysPut();
    void simulationKeepsToTheClock_data();
    void simulationKeepsToTheClock();
    void sensorFileAloneSteersAndFreezesWhenItGoes();
    void arrowKeysDriveEachLoop_data() { addTracks(); }
    void arrowKeysDriveEachLoop();
    void racesGiveBackEveryBulletObject();
};

void RaceTest::initTestCase()
{
    QVERIFY(bulletBlocksCounted);
    scratch = new QTemporaryDir;
    QVERIFY(scratch->isValid());
}

void RaceTest::cleanupTestCase()
{
    delete scratch;
    scratch = nullptr;
}

void RaceTest::worldIsBuiltFromTheTuning_data()
{
    const CarSettings defaults = appliedDefaults();
    // The sliders' whole numbers: 0.4 becomes 0, 2.3 becomes 2, 4.4 becomes 4, 0.2 becomes 0.
    QCOMPARE(QVector<float>({defaults.suspensionRestLengthFront, defaults.suspensionRestLengthRear,
                             defaults.rollInfluence, defaults.suspensionStiffnessFront,
                             defaults.suspensionDampingRear, defaults.suspensionCompressionFront,
                             defaults.frictionRear, defaults.massPosition}),
             QVector<float>({0, 0, 0, 20, 2, 4, 1000, 1}));
    // And so the tuning the world is checked with without a display: every field the same.
    const CarSettings withoutDisplay = sliderDefaults();
    QVERIFY(std::memcmp(&defaults, &withoutDisplay, sizeof defaults) == 0);
    addTuningRows(defaults);
}

void RaceTest::worldIsBuiltFromTheTuning()
{
    QFETCH(int, track);
    QFETCH(CarSettings, tuning);
    Race race(track, tuning);
    QVERIFY(race.startCounting());

    // The view's world is the race's one world, built from the tuning the view was given (the
    // world's own construction is checked without a display, in test_world): track first,
    // then the chassis, then the thirty crates. The models only draw: none of them brings a
    // body of its own.
    btDiscreteDynamicsWorld *world = GameViewProbe::world(race.view);
    QCOMPARE(world->getNumCollisionObjects(), 32);
    const btCollisionObjectArray &objects = world->getCollisionObjectArray();
    QCOMPARE(objects[0], static_cast<btCollisionObject *>(GameViewProbe::trackBody(race.view)));
    QCOMPARE(objects[1], static_cast<btCollisionObject *>(race.chassis()));
    const QList<btRigidBody *> &crates = GameViewProbe::crates(race.view);
    QCOMPARE(crates.size(), 30);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(objects[2 + i], static_cast<btCollisionObject *>(crates[i]));
    for (ObjModel *model : GameViewProbe::models(race.view))
        QVERIFY(!model->body);

    btRigidBody *chassis = race.chassis();
    QCOMPARE(chassis->getInvMass(), 1.0f / tuning.chassisMass);
    QVERIFY(sameTransform(race.place(chassis), chassisStart(track)));
    const auto *compound = static_cast<const btCompoundShape *>(chassis->getCollisionShape());
    QVERIFY(compound->getChildTransform(0).getOrigin() == btVector3(0, tuning.massPosition, 0));
    btRaycastVehicle *vehicle = GameViewProbe::vehicle(race.view);
    QCOMPARE(vehicle->getNumWheels(), 4);
    for (int i = 0; i < 4; ++i) {
        const btWheelInfo &wheel = vehicle->getWheelInfo(i);
        const bool front = i < 2;
        QCOMPARE(wheel.m_suspensionRestLength1,
                 front ? tuning.suspensionRestLengthFront : tuning.suspensionRestLengthRear);
        QCOMPARE(wheel.m_suspensionStiffness,
                 front ? tuning.suspensionStiffnessFront : tuning.suspensionStiffnessRear);
        QCOMPARE(wheel.m_frictionSlip, front ? tuning.frictionFront : tuning.frictionRear);
        QCOMPARE(wheel.m_rollInfluence, tuning.rollInfluence);
    }
}

void RaceTest::truckSettlesThenDrivesForward()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.startCounting());
    const btVector3 start = race.position();
    const btVector3 heading = chassisStart(track).getBasis().getColumn(2);

    race.run(2.5);
    const float heightAt2_5 = race.position().y();
    race.run(0.5);
    const btVector3 settled = race.position();
    // The camera follows the chassis as the last tick left it.
    QCOMPARE(GameViewProbe::camera(race.view), (QVector<float>{settled.x(), settled.y(), settled.z()}));
    QVERIFY2(std::fabs(settled.y() - heightAt2_5) < 0.02f, qPrintable(QString::number(settled.y() - heightAt2_5)));
    QVERIFY(settled.y() < start.y());
    race.run(3);
    const btVector3 rested = race.position();
    const float creep = std::hypot(rested.x() - start.x(), rested.z() - start.z());
    QVERIFY2(creep <= 3.0f, qPrintable(QString::number(creep)));

    race.press(Qt::Key_W, "w");
    race.run(0.1);
    QCOMPARE(GameViewProbe::vehicle(race.view)->getWheelInfo(2).m_engineForce, 2000.0f);
    QCOMPARE(GameViewProbe::vehicle(race.view)->getWheelInfo(3).m_engineForce, 2000.0f);
    race.run(4.9);
    const float forward = (race.position() - rested).dot(heading);
    QVERIFY2(forward >= 20.0f, qPrintable(QString::number(forward)));
}

void RaceTest::tiltAndArrowKeysSteer()
{
    QFETCH(int, track);
    const btVector3 rightOfStart = chassisStart(track).getBasis().getColumn(0);
    const QString sensor = scratch->filePath("tilt");

    // How far to the truck's right (+x, the right of the screen behind it) it ends up after
    // three seconds of "w" with the given tilt, or with the given arrow key held.
    auto sideways = [&](const QByteArray &line, int arrow) {
        if (!line.isEmpty())
            writeSensorLine(sensor, line);
        Race race(track, appliedDefaults(), line.isEmpty() ? scratch->filePath("none") : sensor);
        if (!race.start())
            return 0.0f;
        race.run(1);
        const btVector3 before = race.position();
        if (arrow)
            race.press(arrow, QString());
        race.press(Qt::Key_W, "w");
        race.run(3);
        QFile::remove(sensor);
        return (race.position() - before).dot(rightOfStart);
    };

    const float tiltedPositive = sideways("500 0 0\n", 0);
    const float tiltedNegative = sideways("-500 0 0\n", 0);
    const float left = sideways(QByteArray(), Qt::Key_Left);
    const float right = sideways(QByteArray(), Qt::Key_Right);
    const QString figures = QString("%1 %2 %3 %4").arg(tiltedPositive).arg(tiltedNegative).arg(left).arg(right);
    QVERIFY2(tiltedPositive < -3 && tiltedNegative > 3, qPrintable(figures));
    QVERIFY2(left < -3 && right > 3, qPrintable(figures));
}

void RaceTest::brakesHoldWhileTheKeyIsDown()
{
    CarSettings tuning = appliedDefaults();
    tuning.brakePower = 350;
    Race race(3, tuning);
    QVERIFY(race.start());
    btRaycastVehicle *vehicle = GameViewProbe::vehicle(race.view);
    race.run(1);
    race.press(Qt::Key_W, "w");
    race.run(3);
    race.release(Qt::Key_W, "w");
    const float speed = vehicle->getCurrentSpeedKmHour();
    QVERIFY(speed > 30);

    // Rear wheels only, with the slider's force, for as long as "p" is held.
    race.press(Qt::Key_P, "p");
    race.run(1.0 / 60);
    const float brakes[4] = {vehicle->getWheelInfo(0).m_brake, vehicle->getWheelInfo(1).m_brake,
                             vehicle->getWheelInfo(2).m_brake, vehicle->getWheelInfo(3).m_brake};
    QCOMPARE(QVector<float>(brakes, brakes + 4), (QVector<float>{0, 0, 350, 350}));
    race.run(1);
    const float braked = vehicle->getCurrentSpeedKmHour();
    race.release(Qt::Key_P, "p");
    race.run(1.0 / 60);
    // Let go: what is left on every wheel is the tyres' small rolling resistance.
    const float rolling = vehicle->getWheelInfo(0).m_brake;
    QVERIFY2(rolling > 0 && rolling < tuning.brakePower / 100, qPrintable(QString::number(rolling)));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(vehicle->getWheelInfo(i).m_brake, rolling);
    QVERIFY2(braked < speed / 2, qPrintable(QString("%1 -> %2").arg(speed).arg(braked)));

    // "w" and "p" together: a wheel driven by the engine is not braked.
    race.press(Qt::Key_W, "w");
    race.press(Qt::Key_P, "p");
    const float before = vehicle->getCurrentSpeedKmHour();
    race.run(1);
    QVERIFY(vehicle->getCurrentSpeedKmHour() > before + 5);
    // Nor do the front wheels hold it back while a key is down.
    QCOMPARE(vehicle->getWheelInfo(0).m_brake, 0.0f);
    QCOMPARE(vehicle->getWheelInfo(1).m_brake, 0.0f);
}

// "w" pressed between two steps drives the truck in the very next one: after one step the
// standing truck moves forward, where the same race without the key stays still.
void RaceTest::driveKeyActsOnTheNextStep()
{
    float speeds[2];
    for (bool pressed : {false, true}) {
        Race race(1);
        QVERIFY(race.start());
        race.run(2.0);
        if (pressed)
            race.press(Qt::Key_W, "w");
        static int steps;
        steps = 0;
        GameViewProbe::world(race.view)->setInternalTickCallback([](btDynamicsWorld *, btScalar) { ++steps; });
        while (steps == 0)
            race.run(1.0 / 60);
        QCOMPARE(steps, 1);
        // The chassis's own velocity: the vehicle's speed figure is taken at the start of a step.
        speeds[pressed] = race.chassis()->getLinearVelocity().dot(GameViewProbe::vehicle(race.view)->getForwardVector());
    }
    QVERIFY2(speeds[1] - speeds[0] > 0.02f, qPrintable(QString("%1 m/s against %2").arg(speeds[1]).arg(speeds[0])));
}

void RaceTest::resetPutsEveryBodyBackAtRest()
{
    Race race(1);
    QVERIFY(race.start());
    const btTransform trackPlace = race.place(GameViewProbe::trackBody(race.view));
    race.press(Qt::Key_W, "w");
    race.run(2);
    // Knock the tower about as a collision would.
    const QList<btRigidBody *> &crates = GameViewProbe::crates(race.view);
    for (int i = 0; i < 30; i += 3) {
        crates[i]->activate();
        crates[i]->applyCentralImpulse(btVector3(200, 50, -100));
    }
    GameViewProbe::passGates(race.view);
    race.run(1);
    QVERIFY(!sameTransform(race.place(crates[27]), btTransform(btQuaternion::getIdentity(), crateStart(27))));

    race.press(Qt::Key_R, "r");
    QVERIFY(!GameViewProbe::lapGatesVisited(race.view));
    QVERIFY(GameViewProbe::lapClockRunning(race.view));
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    QVERIFY(sameTransform(race.place(race.chassis()), chassisStart(1)));
    QVERIFY(sameTransform(race.chassis()->getWorldTransform(), chassisStart(1)));
    QVERIFY(race.chassis()->getLinearVelocity().isZero());
    QVERIFY(race.chassis()->getAngularVelocity().isZero());
    // The chassis stays awake as it was built; the crates are woken to sleep again by the
    // library's rules.
    QCOMPARE(race.chassis()->getActivationState(), DISABLE_DEACTIVATION);
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(crates[i]->getActivationState(), ACTIVE_TAG);
        QVERIFY(sameTransform(race.place(crates[i]), btTransform(btQuaternion::getIdentity(), crateStart(i))));
        QVERIFY(crates[i]->getLinearVelocity().isZero());
        QVERIFY(crates[i]->getAngularVelocity().isZero());
    }
    QVERIFY(sameTransform(race.place(GameViewProbe::trackBody(race.view)), trackPlace));

    // "w" is still held: the truck drives on from its start.
    race.run(3);
    const float driven = (race.position() - chassisStart(1).getOrigin()).dot(chassisStart(1).getBasis().getColumn(2));
    QVERIFY2(driven > 5, qPrintable(QString::number(driven)));
}

// "r", then the truck left standing long enough for a body to fall asleep, then "w": the
// truck drives off every time, and the crates have gone back to sleep meanwhile.
void RaceTest::standingTruckAnswersTheKeysAfterEveryReset()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    const btVector3 heading = chassisStart(track).getBasis().getColumn(2);
    const QList<btRigidBody *> &crates = GameViewProbe::crates(race.view);
    race.run(1);

    for (int round = 1; round <= 3; ++round) {
        race.press(Qt::Key_R, "r");
        race.release(Qt::Key_R, "r");
        race.run(5);
        int asleep = 0;
        for (btRigidBody *crate : crates)
            asleep += crate->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        QVERIFY2(asleep == 30, qPrintable(QString("round %1: %2 crates asleep").arg(round).arg(asleep)));

        const btVector3 before = race.position();
        race.press(Qt::Key_W, "w");
        race.run(3);
        race.release(Qt::Key_W, "w");
        const float driven = (race.position() - before).dot(heading);
        QVERIFY2(driven >= 10, qPrintable(QString("round %1: %2 along the heading").arg(round).arg(driven)));
    }
}

// With no key held from the start the truck drops onto the road and stays there; so it
// does after "r" following a drive.
void RaceTest::truckLeftAloneStaysPut()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    const btVector3 start = race.position();
    race.run(10);
    const float moved = horizontalDistance(race.position(), start);
    QVERIFY2(moved < 0.3f, qPrintable(QString::number(moved)));

    race.press(Qt::Key_W, "w");
    race.run(2);
    race.release(Qt::Key_W, "w");
    race.press(Qt::Key_R, "r");
    race.release(Qt::Key_R, "r");
    race.run(10);
    const float movedAfterReset = horizontalDistance(race.position(), start);
    QVERIFY2(movedAfterReset < 0.3f, qPrintable(QString::number(movedAfterReset)));
}

// Ten seconds of ticks at a steady rate, each second after a stall of the event loop:
// the world keeps to the clock through stalls of up to a quarter of a second, and loses only
// what a longer one holds beyond it.
void RaceTest::simulationKeepsToTheClock_data()
{
    QTest::addColumn<int>("ticksPerSecond");
    QTest::addColumn<double>("stallSeconds");
    QTest::addColumn<double>("simulatedSeconds");
    QTest::newRow("60 ticks a second") << 60 << 0.0 << 10.0;
    QTest::newRow("144 ticks a second") << 144 << 0.0 << 10.0;
    QTest::newRow("1000 ticks a second") << 1000 << 0.0 << 10.0;
    QTest::newRow("30 ticks a second: two steps each") << 30 << 0.0 << 10.0;
    QTest::newRow("a 100 ms stall every second") << 60 << 0.1 << 11.0;
    QTest::newRow("a 238 ms stall every second") << 60 << 0.238 << 12.38;
    // The tick after each stall makes up a quarter of a second of it: 10 × 1.25.
    QTest::newRow("a 1 s stall every second") << 60 << 1.0 << 12.5;
}

void RaceTest::simulationKeepsToTheClock()
{
    QFETCH(int, ticksPerSecond);
    QFETCH(double, stallSeconds);
    QFETCH(double, simulatedSeconds);
    Race race(2);
    QVERIFY(race.start());

    static int steps;
    steps = 0;
    GameViewProbe::world(race.view)->setInternalTickCallback([](btDynamicsWorld *, btScalar) { ++steps; });
    for (int second = 0; second < 10; ++second) {
        race.wait(stallSeconds);
        race.run(1.0, ticksPerSecond);
    }
    const double simulated = steps / 60.0;
    QVERIFY2(std::fabs(simulated - simulatedSeconds) <= 0.01 * simulatedSeconds,
             qPrintable(QString("%1 s simulated").arg(simulated)));
}

void RaceTest::sensorFileAloneSteersAndFreezesWhenItGoes()
{
    QCOMPARE(QString::fromLatin1(accelerometerPath), QString("/sys/class/i2c-adapter/i2c-3/3-001d/coord"));
    const QString sensor = scratch->filePath("sensor");
    writeSensorLine(sensor, "-18 -990 54\n");
    Race race(1, appliedDefaults(), sensor);
    QVERIFY(race.start());
    QVERIFY(!GameViewProbe::keyboardSteering(race.view));

    race.run(0.1);
    QCOMPARE(GameViewProbe::accelX(race.view), -18.0f);
    QCOMPARE(GameViewProbe::steering(race.view), float(18.0 * 0.0005));
    // With the sensor there, the steering keys do nothing.
    race.press(Qt::Key_Left, QString());
    race.press(Qt::Key_D, "d");
    race.run(0.5);
    QCOMPARE(GameViewProbe::accelX(race.view), -18.0f);
    // The file read anew each tick, and frozen at its last reading once it is gone.
    writeSensorLine(sensor, "40 0 0\n");
    race.run(1.0 / 60);
    QCOMPARE(GameViewProbe::accelX(race.view), 40.0f);
    QVERIFY(QFile::remove(sensor));
    race.run(1);
    QCOMPARE(GameViewProbe::accelX(race.view), 40.0f);
    QVERIFY(!GameViewProbe::keyboardSteering(race.view));

    // Without the file from the start, the keys steer, and nothing held reads 0.
    Race keyboard(1);
    QVERIFY(keyboard.start());
    QVERIFY(GameViewProbe::keyboardSteering(keyboard.view));
    keyboard.run(0.5);
    QCOMPARE(GameViewProbe::accelX(keyboard.view), 0.0f);
    keyboard.press(Qt::Key_A, "a");
    keyboard.run(0.5);
    QVERIFY(GameViewProbe::accelX(keyboard.view) > 450);
    keyboard.release(Qt::Key_A, "a");
    keyboard.press(Qt::Key_A, "A"); // upper case is another key
    keyboard.run(0.5);
    QVERIFY(std::fabs(GameViewProbe::accelX(keyboard.view)) < 5);
}

// A driver with nothing but the keys a person has on a desktop: "w" held up to 60 km/h, and
// Left or Right held whenever the road 16 units ahead lies off to that side.
void RaceTest::arrowKeysDriveEachLoop()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    race.run(1);

    bool left = false, right = false, forward = false;
    auto hold = [&race](bool &held, bool want, int key, const QString &text) {
        if (want != held)
            race.key(want ? QEvent::KeyPress : QEvent::KeyRelease, key, text, false);
        held = want;
    };
    RoadFollower road(track);
    int tick = 0;
    for (; tick < 60 * 150 && road.progress < 1; ++tick) {
        const float side = road.follow(race.place(race.chassis()));
        hold(left, side < -0.05f, Qt::Key_Left, QString());
        hold(right, side > 0.05f, Qt::Key_Right, QString());
        hold(forward, GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour() < 60, Qt::Key_W, "w");
        race.run(1.0 / 60);
    }
    const QString figures = road.figures(tick / 60.0);
    QVERIFY2(road.progress >= 1, qPrintable(figures));
    QVERIFY2(road.furthestOff <= road.design.roadWidth / 2, qPrintable(figures));
}

void RaceTest::racesGiveBackEveryBulletObject()
{
    auto race = [] {
        Race race(2);
        if (!race.start())
            return false;
        race.press(Qt::Key_W, "w");
        race.run(1);
        race.press(Qt::Key_R, "r");
        race.run(0.5);
        return true;
    };
    QVERIFY(race());
    const long before = liveBulletBlocks;
    for (int i = 0; i < 3; ++i)
        QVERIFY(race());
    QCOMPARE(liveBulletBlocks - before, 0L);
}

QTEST_MAIN(RaceTest)
#include "test_race.moc"
