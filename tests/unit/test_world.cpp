// A race's physics without a window or a display: the world built for each track from the
// game's own models, stepped at 1/60 s. The truck settles on its wheels at the start, "w"
// drives it along its heading, "r" puts every body back, "u" rights a truck on its roof, the
// crate tower stands, and a lap driven along the road counts where the track's gates say.
#include "roadfollower.h"
#include "worlddriver.h"
#include "worldstart.h"

#include "world/trackdesign.h"
#include "world/trackgates.h"

#include <QtTest>

#include <cmath>

namespace {

// The chassis's start as the track's design lays it out: at the start point, its nose along
// the start direction.
btVector3 designStart(int track)
{
    const trackdesign::Design &d = trackdesign::design(track);
    return btVector3(float(d.startX), float(d.startY), float(d.startZ));
}

btVector3 designHeading(int track)
{
    const trackdesign::Design &d = trackdesign::design(track);
    double dx = 0, dz = 0;
    trackdesign::headingDirection(d.startHeading, dx, dz);
    return btVector3(float(dx), 0, float(dz));
}

// Every wheel resting on the track: the road within a little more than a wheel's radius
// straight below its centre, as a ray of the world's own finds it.
bool allWheelsOnTheGround(const RaceWorld &world)
{
    for (int i = 0; i < world.wheelCount(); ++i) {
        const btWheelInfo &wheel = world.wheelInfo(i);
        const btVector3 centre = wheel.m_worldTransform.getOrigin();
        const btVector3 below = centre - btVector3(0, wheel.m_wheelsRadius + 0.1f, 0);
        btCollisionWorld::ClosestRayResultCallback ray(centre, below);
        world.dynamicsWorld()->rayTest(centre, below, ray);
        if (!ray.hasHit() || ray.m_collisionObject != world.trackBody())
            return false;
    }
    return true;
}

// The chassis's up axis against the world's.
float uprightness(const btTransform &chassis)
{
    return chassis.getBasis().getColumn(1).dot(btVector3(0, 1, 0));
}

// Level ground far below the track: a plane, since the wheels' rays slip through a box as
// wide in places. It leaves the world before the world is torn down.
struct LevelGround
{
    explicit LevelGround(btDiscreteDynamicsWorld *world)
        : world(world), shape(btVector3(0, 1, 0), top),
          body(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape))
    {
        world->addRigidBody(&body);
    }
    ~LevelGround() { world->removeRigidBody(&body); }

    // Puts the truck, turned as at its start, just above the ground, at rest.
    void placeTruck(btRigidBody *chassis) const
    {
        btTransform above = chassis->getWorldTransform();
        above.setOrigin(btVector3(0, top + 2, 0));
        chassis->setCenterOfMassTransform(above);
        chassis->setInterpolationWorldTransform(above);
        chassis->getMotionState()->setWorldTransform(above);
        chassis->setLinearVelocity(btVector3(0, 0, 0));
        chassis->setAngularVelocity(btVector3(0, 0, 0));
    }

    static constexpr float top = -300;
    btDiscreteDynamicsWorld *world;
    btStaticPlaneShape shape;
    btRigidBody body;
};

} // namespace

class WorldTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void worldIsBuiltFromTheTuning_data();
    void worldIsBuiltFromTheTuning();
    void truckSettlesOnItsWheelsAtTheStart_data() { addTracks(); }
    void truckSettlesOnItsWheelsAtTheStart();
    void driveKeyTakesTheTruckAlongItsHeading_data() { addTracks(); }
    void driveKeyTakesTheTruckAlongItsHeading();
    void resetPutsEveryBodyBackAtRest_data() { addTracks(); }
    void resetPutsEveryBodyBackAtRest();
    void rightingPutsATruckOnItsRoofBackOnItsWheels_data() { addTracks(); }
    void rightingPutsATruckOnItsRoofBackOnItsWheels();
    void crateTowerStands_data() { addTracks(); }
    void crateTowerStands();
    void coastingTruckRollsToRestOnLevelGround();
    void lapAlongTheRoadCountsAtTheGates_data() { addTracks(); }
    void lapAlongTheRoadCountsAtTheGates();

private:
    static void addTracks()
    {
        QTest::addColumn<int>("track");
        for (int track = 1; track <= 3; ++track)
            QTest::newRow(qPrintable(QString("Track %1").arg(track))) << track;
    }
};

void WorldTest::initTestCase()
{
    // No display, and none needed.
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
}

void WorldTest::worldIsBuiltFromTheTuning_data()
{
    addTuningRows(sliderDefaults());
}

void WorldTest::worldIsBuiltFromTheTuning()
{
    QFETCH(int, track);
    QFETCH(CarSettings, tuning);
    WorldDriver drive(track, tuning);
    const RaceWorld &raceWorld = *drive.world;
    btDiscreteDynamicsWorld *world = raceWorld.dynamicsWorld();
    QVERIFY(world->getGravity() == btVector3(0, -10, 0));
    QCOMPARE(world->getNumCollisionObjects(), 32);

    // Track first, then the chassis, then the thirty crates in order.
    const btCollisionObjectArray &objects = world->getCollisionObjectArray();
    btRigidBody *trackBody = raceWorld.trackBody();
    QCOMPARE(objects[0], static_cast<btCollisionObject *>(trackBody));
    QCOMPARE(objects[1], static_cast<btCollisionObject *>(raceWorld.carChassis()));
    QCOMPARE(trackBody->getFriction(), 1.0f);
    QVERIFY(trackBody->isStaticObject());
    QCOMPARE(trackBody->getCollisionShape()->getShapeType(), int(TRIANGLE_MESH_SHAPE_PROXYTYPE));
    QVERIFY(trackBody->getCollisionShape()->getLocalScaling() == btVector3(10, 10, 10));
    QVERIFY(WorldDriver::place(trackBody).getOrigin() == btVector3(0.1f, 0.1f, 0.1f));

    btRigidBody *chassis = raceWorld.carChassis();
    QCOMPARE(chassis->getInvMass(), 1.0f / tuning.chassisMass);
    QCOMPARE(chassis->getFriction(), 0.5f);
    QCOMPARE(chassis->getActivationState(), DISABLE_DEACTIVATION);
    QVERIFY(sameTransform(WorldDriver::place(chassis), chassisStart(track)));
    // Turned about y only: its x and z axes stay level.
    QVERIFY(std::fabs(WorldDriver::place(chassis).getBasis().getColumn(0).y()) < 1e-6f);
    QVERIFY(std::fabs(WorldDriver::place(chassis).getBasis().getColumn(2).y()) < 1e-6f);

    auto *compound = static_cast<btCompoundShape *>(chassis->getCollisionShape());
    QCOMPARE(compound->getShapeType(), int(COMPOUND_SHAPE_PROXYTYPE));
    QCOMPARE(compound->getNumChildShapes(), 1);
    const auto *box = static_cast<const btBoxShape *>(compound->getChildShape(0));
    QCOMPARE(box->getShapeType(), int(BOX_SHAPE_PROXYTYPE));
    QVERIFY(box->getHalfExtentsWithMargin() == btVector3(1, 0.5f, 2));
    QVERIFY(compound->getChildTransform(0).getOrigin() == btVector3(0, tuning.massPosition, 0));
    QVERIFY(compound->getChildTransform(0).getBasis() == btMatrix3x3::getIdentity());
    btVector3 inertia(0, 0, 0);
    compound->calculateLocalInertia(tuning.chassisMass, inertia);
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::fabs(chassis->getLocalInertia()[i] - inertia[i]) <= 1e-3f * inertia[i]);

    const QList<btRigidBody *> &crates = raceWorld.crates();
    QCOMPARE(crates.size(), 30);
    for (int i = 0; i < 30; ++i) {
        btRigidBody *crate = crates[i];
        QCOMPARE(objects[2 + i], static_cast<btCollisionObject *>(crate));
        QCOMPARE(crate->getInvMass(), 1.0f / 20.0f);
        QCOMPARE(crate->getFriction(), 40.0f);
        QVERIFY(WorldDriver::place(crate).getOrigin() == crateStart(i));
        QVERIFY(WorldDriver::place(crate).getBasis() == btMatrix3x3::getIdentity());
        QVERIFY(static_cast<btBoxShape *>(crate->getCollisionShape())->getHalfExtentsWithMargin()
                == btVector3(1, 1, 1));
    }
    QCOMPARE(WorldDriver::place(crates[29]).getOrigin().y(), 59.5029f);

    btRaycastVehicle *vehicle = raceWorld.vehicle();
    QCOMPARE(vehicle->getRightAxis(), 0);
    QCOMPARE(vehicle->getUpAxis(), 1);
    QCOMPARE(vehicle->getForwardAxis(), 2);
    QCOMPARE(vehicle->getNumWheels(), 4);
    const btVector3 connections[4] = {{0.8f, 0.6f, 0.7f}, {-0.8f, 0.6f, 0.7f}, {-0.8f, 0.6f, -1}, {0.8f, 0.6f, -1}};
    for (int i = 0; i < 4; ++i) {
        const btWheelInfo &wheel = vehicle->getWheelInfo(i);
        QVERIFY(wheel.m_chassisConnectionPointCS == connections[i]);
        QVERIFY(wheel.m_wheelDirectionCS == btVector3(0, -1, 0));
        QVERIFY(wheel.m_wheelAxleCS == btVector3(-1, 0, 0));
        QCOMPARE(wheel.m_bIsFrontWheel, i < 2);
        QCOMPARE(wheel.m_wheelsRadius, 0.5f);
        const bool front = i < 2;
        QCOMPARE(wheel.m_suspensionRestLength1,
                 front ? tuning.suspensionRestLengthFront : tuning.suspensionRestLengthRear);
        QCOMPARE(wheel.m_suspensionStiffness,
                 front ? tuning.suspensionStiffnessFront : tuning.suspensionStiffnessRear);
        QCOMPARE(wheel.m_wheelsDampingRelaxation,
                 front ? tuning.suspensionDampingFront : tuning.suspensionDampingRear);
        QCOMPARE(wheel.m_wheelsDampingCompression,
                 front ? tuning.suspensionCompressionFront : tuning.suspensionCompressionRear);
        QCOMPARE(wheel.m_frictionSlip, front ? tuning.frictionFront : tuning.frictionRear);
        QCOMPARE(wheel.m_rollInfluence, tuning.rollInfluence);
        QCOMPARE(wheel.m_maxSuspensionTravelCm, 500.0f);
        QCOMPARE(wheel.m_maxSuspensionForce, 6000.0f);
    }

    // The world drives the vehicle: a step of the world alone gives it the chassis's speed.
    QCOMPARE(vehicle->getCurrentSpeedKmHour(), 0.0f);
    chassis->setLinearVelocity(10 * WorldDriver::place(chassis).getBasis().getColumn(2));
    world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    QVERIFY2(std::fabs(vehicle->getCurrentSpeedKmHour() - 36) < 1, qPrintable(QString::number(vehicle->getCurrentSpeedKmHour())));
}

void WorldTest::truckSettlesOnItsWheelsAtTheStart()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    QVERIFY((drive.position() - designStart(track)).length() < 1e-4f);
    // Before any step the chase point hangs high above the origin.
    QCOMPARE(drive.world->carY(), 100.0f);

    drive.run(3);
    const btVector3 settled = drive.position();
    QVERIFY(allWheelsOnTheGround(*drive.world));
    QVERIFY2(uprightness(drive.chassis()) > 0.95f, qPrintable(QString::number(uprightness(drive.chassis()))));
    // Dropped onto the road below the start gate's centre, and at rest there.
    QVERIFY(settled.y() < designStart(track).y());
    QVERIFY2(std::fabs(drive.world->speedKmh()) < 0.5f, qPrintable(QString::number(drive.world->speedKmh())));
    const float creep = std::hypot(settled.x() - designStart(track).x(), settled.z() - designStart(track).z());
    QVERIFY2(creep < 0.5f, qPrintable(QString::number(creep)));
    // The chase point is the chassis's, as the last step left it.
    const btTransform place = WorldDriver::place(drive.world->carChassis());
    QCOMPARE(drive.world->carX(), place.getOrigin().x());
    QCOMPARE(drive.world->carY(), place.getOrigin().y());
    QCOMPARE(drive.world->carZ(), place.getOrigin().z());
}

void WorldTest::driveKeyTakesTheTruckAlongItsHeading()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    drive.run(2);
    const btVector3 before = drive.position();
    drive.keys.forward = true;
    drive.run(4);
    const btVector3 moved = drive.position() - before;
    const btVector3 heading = designHeading(track);
    const float along = moved.dot(heading);
    const float aside = (moved - along * heading).length();
    QVERIFY2(along >= 15, qPrintable(QString("%1 along, %2 aside").arg(along).arg(aside)));
    QVERIFY2(aside < along / 5, qPrintable(QString("%1 along, %2 aside").arg(along).arg(aside)));
    QVERIFY(drive.world->speedKmh() > 20);
}

void WorldTest::resetPutsEveryBodyBackAtRest()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    RaceWorld &world = *drive.world;
    const btTransform start = WorldDriver::place(world.carChassis());
    const btTransform trackPlace = WorldDriver::place(world.trackBody());
    drive.keys.forward = true;
    drive.run(2);
    const QList<btRigidBody *> &crates = world.crates();
    QCOMPARE(crates.size(), 30);
    for (int i = 0; i < 30; i += 3) {
        crates[i]->activate();
        crates[i]->applyCentralImpulse(btVector3(200, 50, -100));
    }
    drive.run(1);
    QVERIFY(!sameTransform(WorldDriver::place(crates[27]), btTransform(btQuaternion::getIdentity(), crateStart(27))));
    QVERIFY(!sameTransform(WorldDriver::place(world.carChassis()), start));

    world.reset();
    QVERIFY(sameTransform(WorldDriver::place(world.carChassis()), start));
    QVERIFY(sameTransform(world.carChassis()->getWorldTransform(), start));
    QVERIFY((start.getOrigin() - designStart(track)).length() < 1e-4f);
    QVERIFY(world.carChassis()->getLinearVelocity().isZero());
    QVERIFY(world.carChassis()->getAngularVelocity().isZero());
    QCOMPARE(world.carChassis()->getActivationState(), DISABLE_DEACTIVATION);
    for (int i = 0; i < 30; ++i) {
        QVERIFY(sameTransform(WorldDriver::place(crates[i]), btTransform(btQuaternion::getIdentity(), crateStart(i))));
        QVERIFY(crates[i]->getLinearVelocity().isZero());
        QVERIFY(crates[i]->getAngularVelocity().isZero());
        QCOMPARE(crates[i]->getActivationState(), ACTIVE_TAG);
    }
    QVERIFY(sameTransform(WorldDriver::place(world.trackBody()), trackPlace));

    // "w" still held: the truck drives off from its start again.
    drive.run(3);
    const float driven = (drive.position() - designStart(track)).dot(designHeading(track));
    QVERIFY2(driven > 5, qPrintable(QString::number(driven)));
}

void WorldTest::rightingPutsATruckOnItsRoofBackOnItsWheels()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    RaceWorld &world = *drive.world;
    drive.run(2);
    // Turned over about its nose, a little above the road, and left to fall onto its roof.
    btTransform roof = WorldDriver::place(world.carChassis());
    roof.setBasis(roof.getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 0, 1), SIMD_PI)));
    roof.getOrigin() += btVector3(0, 2, 0);
    world.carChassis()->setCenterOfMassTransform(roof);
    world.carChassis()->getMotionState()->setWorldTransform(roof);
    drive.run(3);
    QVERIFY2(uprightness(drive.chassis()) < -0.9f, qPrintable(QString::number(uprightness(drive.chassis()))));
    const btVector3 lying = drive.position();
    const btVector3 noseBefore = drive.chassis().getBasis().getColumn(2);

    world.rightTruck();
    QVERIFY(uprightness(drive.chassis()) > 0.999f);
    QVERIFY(world.carChassis()->getLinearVelocity().isZero());
    // Straight above where it lay, nose the same way round.
    QVERIFY(std::hypot(drive.position().x() - lying.x(), drive.position().z() - lying.z()) < 1e-3f);
    QVERIFY(drive.position().y() > lying.y());
    const btVector3 nose = drive.chassis().getBasis().getColumn(2);
    QVERIFY(btVector3(nose.x(), 0, nose.z()).normalized().dot(btVector3(noseBefore.x(), 0, noseBefore.z()).normalized()) > 0.99f);

    drive.run(2);
    QVERIFY(allWheelsOnTheGround(world));
    QVERIFY(uprightness(drive.chassis()) > 0.95f);
}

void WorldTest::crateTowerStands()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    const QList<btRigidBody *> &crates = drive.world->crates();
    // Ten seconds from the start, and ten more after a reset has stacked the tower again.
    for (int round = 0; round < 2; ++round) {
        float furthest = 0;
        for (int step = 0; step < 600; ++step) {
            drive.step();
            for (btRigidBody *crate : crates) {
                const btVector3 at = WorldDriver::place(crate).getOrigin();
                furthest = std::max(furthest, float(std::hypot(at.x() - trackdesign::crateX, at.z() - trackdesign::crateZ)));
            }
        }
        QVERIFY2(furthest <= 1.0f, qPrintable(QString("round %1: %2").arg(round).arg(furthest)));
        // Each crate on the one below, the lowest on the ground.
        for (int i = 0; i < 30; ++i) {
            const float resting = float(trackdesign::crateGround + 1.0 + 2.0 * i);
            const float y = WorldDriver::place(crates[i]).getOrigin().y();
            QVERIFY2(y >= crateStart(i).y() - 0.5f && y < resting + 0.5f, qPrintable(QString("crate %1 at %2").arg(i).arg(y)));
        }
        drive.world->reset();
    }
}

// On level ground, "w" up to 50 km/h, then nothing held: the truck slows evenly to rest in
// tens of seconds, as a real one out of gear does, and stays at rest.
void WorldTest::coastingTruckRollsToRestOnLevelGround()
{
    WorldDriver drive(2, sliderDefaults());
    LevelGround ground(drive.world->dynamicsWorld());
    ground.placeTruck(drive.world->carChassis());
    btRaycastVehicle *vehicle = drive.world->vehicle();
    drive.run(3);
    QVERIFY2(std::fabs(drive.position().y() - LevelGround::top) < 1, qPrintable(QString::number(drive.position().y())));

    drive.keys.forward = true;
    for (int tick = 0; tick < 60 * 10 && vehicle->getCurrentSpeedKmHour() < 50; ++tick)
        drive.run(1.0 / 60);
    drive.keys.forward = false;
    QVERIFY2(vehicle->getCurrentSpeedKmHour() >= 50, qPrintable(QString::number(vehicle->getCurrentSpeedKmHour())));

    // The speed each second until the truck stands, for two minutes at most.
    QVector<float> speeds{vehicle->getCurrentSpeedKmHour()};
    while (speeds.size() <= 120 && speeds.last() > 0.1f) {
        drive.run(1);
        speeds << vehicle->getCurrentSpeedKmHour();
    }
    const int seconds = speeds.size() - 1;
    QString figures;
    for (float speed : speeds)
        figures += QString::number(speed, 'f', 1) + " ";
    qInfo("50 km/h to rest in %d s: %s", seconds, qPrintable(figures));
    QVERIFY2(seconds >= 15 && seconds <= 60, qPrintable(figures));
    // Evenly: about as much speed lost in every whole second of it.
    for (int i = 1; i < seconds - 1; ++i) {
        const float lost = speeds[i - 1] - speeds[i];
        QVERIFY2(lost > 0.5f * speeds[0] / seconds && lost < 2.0f * speeds[0] / seconds, qPrintable(figures));
    }

    const btVector3 stopped = drive.position();
    drive.run(5);
    const float crept = horizontalDistance(drive.position(), stopped);
    QVERIFY2(crept < 0.05f, qPrintable(QString::number(crept)));
}

// A driver who aims at the road a few waypoints ahead, as the handset's player tilts it, with
// "w" held up to 60 km/h. The lap counts at the very step at which the truck, having passed
// within each of the track's gates in their order, comes within the start's; its time is that
// step's.
void WorldTest::lapAlongTheRoadCountsAtTheGates()
{
    QFETCH(int, track);
    WorldDriver drive(track);
    RoadFollower road(track);
    const trackdesign::Design &d = road.design;
    const std::vector<LapGate> gates = trackGates(*drive.track).along;
    std::size_t gatesSeen = 0;
    long lapStep = -1;
    double progressAtLap = 0;
    for (long step = 0; step < 60 * 150 && lapStep < 0; ++step) {
        const float side = road.follow(drive.chassis());
        drive.accelX = float(qRound(std::max(-500.0f, std::min(500.0f, -side * 1500.0f))));
        drive.keys.forward = drive.world->speedKmh() < 60;
        const bool counted = drive.step();
        const btVector3 at = drive.position();
        const bool inStartGate = (at - designStart(track)).length() < float(d.gateRadius);
        while (gatesSeen < gates.size() && (at - gates[gatesSeen].centre).length() < gates[gatesSeen].radius)
            ++gatesSeen;
        const bool truth = gatesSeen == gates.size() && inStartGate;
        QVERIFY2(counted == truth, qPrintable(QString("step %1: counted %2, gates %3").arg(drive.steps).arg(counted).arg(truth)));
        if (truth) {
            lapStep = drive.steps;
            progressAtLap = road.progress;
        }
    }
    const QString figures = road.figures(drive.steps / 60.0);
    QVERIFY2(lapStep > 0, qPrintable(figures));
    QVERIFY2(road.furthestOff <= d.roadWidth / 2, qPrintable(figures));
    // Once round the road, not a short cut through the gates.
    QVERIFY2(progressAtLap > 0.9 && progressAtLap < 1.1, qPrintable(figures));
    QCOMPARE(drive.laps.lapsCompleted, 1);
    QVERIFY(!drive.laps.gates.missed());
    QCOMPARE(drive.laps.gates.next(), 0);
    // The lap's time is the race's time at that step, to the millisecond below.
    const int expectedMs = int(lapStep * 1000 / 60);
    QCOMPARE(*drive.lapMs, expectedMs);
    QCOMPARE(drive.laps.bestLapMs, std::optional<int>(expectedMs));
    qInfo("Track %d: a lap in %.3f s, %s", track, expectedMs / 1000.0, qPrintable(figures));
}

QTEST_GUILESS_MAIN(WorldTest)
#include "test_world.moc"
