#include "world/raceworld.h"

#include "world/righting.h"
#include "world/trackinfo.h"
#include "gfx/modelparts.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

// What holds a rolling truck back when no drive or brake key is down (tyres, drivetrain and
// air in one figure), as a share of its weight. Without it the wheels roll on for ever: a
// truck left at the start keeps the speed its drop onto the road gave it, and a coasting
// one never stops. At 0.05 a truck coasting on level ground slows evenly from 50 km/h to
// rest in about half a minute, and a standing one stays put on slopes of up to 1 in 20.
static const float rollingResistance = 0.05f;

TrackCollision::TrackCollision() = default;
TrackCollision::TrackCollision(TrackCollision &&) noexcept = default;
TrackCollision &TrackCollision::operator=(TrackCollision &&) noexcept = default;

TrackCollision::~TrackCollision()
{
    // The shape reads the mesh until it goes.
    shape.reset();
    mesh.reset();
}

TrackCollision takeTrackCollision(ModelParts &parts)
{
    TrackCollision collision;
    collision.mesh = std::move(parts.mesh);
    collision.shape = std::move(parts.shape);
    return collision;
}

btTransform trackPlace()
{
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(0.1f, 0.1f, 0.1f));
    return place;
}

RaceWorld::RaceWorld(const CarSettings &carSettings, const TrackInfo &trackInfo,
                     TrackCollision collision, WorldParts machinery)
    : settings(carSettings), vehicleTuning(), trackCollision(std::move(collision))
{
    vehicleTuning.m_suspensionStiffness = 5.88f;
    vehicleTuning.m_suspensionCompression = 0.83f;
    vehicleTuning.m_suspensionDamping = 0.88f;
    vehicleTuning.m_maxSuspensionTravelCm = 500.0f;
    vehicleTuning.m_frictionSlip = 10.5f;
    vehicleTuning.m_maxSuspensionForce = 6000.0f;

    // The chassis: a 2 x 1 x 4 box whose centre sits massPosition above the centre of mass.
    btBoxShape *chassisBox = new btBoxShape(btVector3(1.0f, 0.5f, 2.0f));
    btCompoundShape *chassisShape = new btCompoundShape(true);
    collisionShapes << chassisBox << chassisShape;
    btTransform boxPlace;
    boxPlace.setIdentity();
    boxPlace.setOrigin(btVector3(0, settings.massPosition, 0));
    chassisShape->addChildShape(boxPlace, chassisBox);

    btVector3 chassisInertia(0, 0, 0);
    chassisShape->calculateLocalInertia(settings.chassisMass, chassisInertia);

    // The track record's heading is turned into radians with 180 / pi, not pi / 180; the
    // tracks' start directions were laid out with this very arithmetic.
    const float headingAngle = float(double(trackInfo.startHeading * 180.0f) / M_PI);
    btTransform chassisStart;
    chassisStart.setIdentity();
    chassisStart.setRotation(btQuaternion(btVector3(0, 1, 0), headingAngle));
    chassisStart.setOrigin(trackInfo.startPosition);
    btDefaultMotionState *chassisMotion = new btDefaultMotionState(chassisStart);
    btRigidBody::btRigidBodyConstructionInfo chassisInfo(settings.chassisMass, chassisMotion,
                                                         chassisShape, chassisInertia);
    chassis = new btRigidBody(chassisInfo);

    if (!machinery.collisionConfiguration)
        machinery = makeWorldParts();
    configuration = machinery.collisionConfiguration.release();
    collisionDispatcher = new btCollisionDispatcher(configuration);
    sweep = machinery.broadphase.release();
    constraintSolver = machinery.solver.release();
    world = new btDiscreteDynamicsWorld(collisionDispatcher, sweep, constraintSolver, configuration);
    world->setGravity(btVector3(0, -10, 0));
    // Thirty crates in one column are more than the solver's default ten passes can hold up:
    // such a tower leans further every second until it falls, on the first track within ten
    // seconds of the start. With thirty passes it settles upright and falls asleep.
    world->getSolverInfo().m_numIterations = 30;

    // The track: a static body on its triangle mesh, the world's first object.
    btRigidBody::btRigidBodyConstructionInfo trackBodyInfo(0, new btDefaultMotionState(trackPlace()),
                                                              trackCollision.shape.get(),
                                                              btVector3(0, 0, 0));
    trackBodyInfo.m_friction = 1;
    track = new btRigidBody(trackBodyInfo);
    world->addRigidBody(track);
    world->addRigidBody(chassis);

    buildVehicle();
    buildCrates();
}

void RaceWorld::buildVehicle()
{
    raycaster = new btDefaultVehicleRaycaster(world);
    raycastVehicle = new btRaycastVehicle(vehicleTuning, chassis, raycaster);
    // The truck keeps answering the keys while it stands still.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world->addVehicle(raycastVehicle);
    raycastVehicle->setCoordinateSystem(0, 1, 2);

    const btVector3 wheelDirection(0, -1, 0);
    const btVector3 wheelAxle(-1, 0, 0);
    const struct {
        btVector3 connection;
        bool front;
    } wheels[4] = {
        {btVector3(0.8f, 0.6f, 0.7f), true},
        {btVector3(-0.8f, 0.6f, 0.7f), true},
        {btVector3(-0.8f, 0.6f, -1.0f), false},
        {btVector3(0.8f, 0.6f, -1.0f), false},
    };
    for (const auto &wheel : wheels)
        raycastVehicle->addWheel(wheel.connection, wheelDirection, wheelAxle,
                                 wheel.front ? settings.suspensionRestLengthFront
                                             : settings.suspensionRestLengthRear,
                                 settings.wheelRadius, vehicleTuning, wheel.front);
    for (int i = 0; i < 4; ++i) {
        btWheelInfo &info = raycastVehicle->getWheelInfo(i);
        const bool front = wheels[i].front;
        info.m_suspensionStiffness = front ? settings.suspensionStiffnessFront
                                           : settings.suspensionStiffnessRear;
        info.m_wheelsDampingRelaxation = front ? settings.suspensionDampingFront
                                               : settings.suspensionDampingRear;
        info.m_wheelsDampingCompression = front ? settings.suspensionCompressionFront
                                                : settings.suspensionCompressionRear;
        info.m_frictionSlip = front ? settings.frictionFront : settings.frictionRear;
        info.m_rollInfluence = settings.rollInfluence;
        // The library adds a wheel with its suspension length unset (left as the stack held
        // it) and places it from that until the first step casts the wheel's ray; the first
        // frames would draw it anywhere, up to 10^38 away. It hangs at rest length until then.
        info.m_raycastInfo.m_suspensionLength = info.getSuspensionRestLength();
        raycastVehicle->updateWheelTransform(i, false);
    }
}

void RaceWorld::buildCrates()
{
    // The tower: thirty crates stacked 2.0001 apart, centre to centre, the lowest at 1.5.
    for (int i = 0; i < 30; ++i) {
        btBoxShape *box = new btBoxShape(btVector3(1, 1, 1));
        collisionShapes << box;
        btVector3 inertia(0, 0, 0);
        box->calculateLocalInertia(20, inertia);
        const float height = float(1.5 + 2.0001 * i);
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(10, height, 40));
        btRigidBody::btRigidBodyConstructionInfo info(20, new btDefaultMotionState(start), box, inertia);
        info.m_friction = 40;
        btRigidBody *crate = new btRigidBody(info);
        world->addRigidBody(crate);
        crateBodies.append(crate);
    }
}

// Torn down as it was built, backwards: the bodies with their motion states (the track, the
// chassis, the crates), their shapes, the world and its parts, then the track's mesh.
RaceWorld::~RaceWorld()
{
    if (world) {
        for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject *object = world->getCollisionObjectArray()[i];
            btRigidBody *body = btRigidBody::upcast(object);
            if (body && body->getMotionState())
                delete body->getMotionState();
            world->removeCollisionObject(object);
            delete object;
        }
    }
    for (int i = collisionShapes.size() - 1; i >= 0; --i)
        delete collisionShapes[i];
    collisionShapes.clear();
    crateBodies.clear();
    delete world;
    delete raycaster;
    delete raycastVehicle;
    delete constraintSolver;
    delete sweep;
    delete collisionDispatcher;
    delete configuration;
}

float RaceWorld::speedKmh() const
{
    return float(raycastVehicle->getCurrentSpeedKmHour());
}

// The rolling resistance is each wheel's share of it as an impulse over one 1/60 s step,
// since the library takes a wheel's brake as the most impulse it may spend in one step to
// stop the wheel rolling: a steady force that slows a rolling truck evenly and holds a
// standing one still.
float RaceWorld::rollingBrake() const
{
    const float weight = settings.chassisMass * world->getGravity().length();
    return rollingResistance * weight * (1.0f / 60.0f) / float(raycastVehicle->getNumWheels());
}

void RaceWorld::step(const VehicleDrive &drive)
{
    raycastVehicle->setBrake(drive.rearBrake, 3);
    raycastVehicle->setBrake(drive.rearBrake, 2);
    raycastVehicle->setBrake(drive.frontBrake, 1);
    raycastVehicle->setBrake(drive.frontBrake, 0);

    raycastVehicle->applyEngineForce(drive.engineForce, 2);
    raycastVehicle->applyEngineForce(drive.engineForce, 3);

    raycastVehicle->setSteeringValue(drive.steering, 0);
    raycastVehicle->setSteeringValue(drive.steering, 1);

    world->stepSimulation(0.025f, 1, 1.0f / 60.0f);

    btTransform place;
    chassis->getMotionState()->getWorldTransform(place);
    chasePoint = btVector3(place.getOrigin().x(), place.getOrigin().y(), place.getOrigin().z());

    for (int i = 0; i < raycastVehicle->getNumWheels(); ++i)
        raycastVehicle->updateWheelTransform(i, true);
}

void RaceWorld::capturePose(RacePose &pose) const
{
    pose.chassis = raycastVehicle->getChassisWorldTransform();
    pose.orientation = chassis->getOrientation();
    pose.camera = chasePoint;
    pose.wheelCount = std::min(raycastVehicle->getNumWheels(), RacePose::maxWheels);
    for (int i = 0; i < pose.wheelCount; ++i)
        pose.wheels[i] = raycastVehicle->getWheelInfo(i).m_worldTransform;
    pose.crateCount = std::min(crateBodies.size(), RacePose::maxCrates);
    for (int i = 0; i < pose.crateCount; ++i)
        crateBodies[i]->getMotionState()->getWorldTransform(pose.crates[i]);
}

// Every body back to where the race started it, at rest.
void RaceWorld::reset()
{
    raycastVehicle->resetSuspension();
    for (int i = 0; i < raycastVehicle->getNumWheels(); ++i)
        raycastVehicle->updateWheelTransform(i, true);

    const btCollisionObjectArray objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btRigidBody *body = btRigidBody::upcast(objects[i]);
        if (!body)
            continue;
        if (body->getMotionState()) {
            btDefaultMotionState *motion = static_cast<btDefaultMotionState *>(body->getMotionState());
            motion->m_graphicsWorldTrans = motion->m_startWorldTrans;
            body->setCenterOfMassTransform(motion->m_graphicsWorldTrans);
            body->setInterpolationWorldTransform(motion->m_startWorldTrans);
            // The chassis stays awake, as it was built: a truck left standing after the
            // reset still answers "w". The crates sleep again by the library's rules.
            body->forceActivationState(body == chassis ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            body->activate();
            body->setDeactivationTime(0);
        }
        if (btOverlappingPairCache *pairs = world->getBroadphase()->getOverlappingPairCache())
            pairs->cleanProxyFromPairs(body->getBroadphaseHandle(), world->getDispatcher());
        if (!body->isStaticObject()) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    world->getBroadphase()->resetPool(world->getDispatcher());
    world->getConstraintSolver()->reset();
}

// The truck back on its wheels where it lies, at rest; everything else goes on as it was.
void RaceWorld::rightTruck()
{
    const btTransform upright = rightedTransform(raycastVehicle->getChassisWorldTransform(), rightingLift);
    chassis->setCenterOfMassTransform(upright);
    chassis->setInterpolationWorldTransform(upright);
    chassis->getMotionState()->setWorldTransform(upright);
    chassis->setLinearVelocity(btVector3(0, 0, 0));
    chassis->setAngularVelocity(btVector3(0, 0, 0));
    raycastVehicle->resetSuspension();
    for (int i = 0; i < raycastVehicle->getNumWheels(); ++i)
        raycastVehicle->updateWheelTransform(i, true);
}
