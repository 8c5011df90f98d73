// The drive tick: tilt and keys become the truck's controls, and the world takes its step
// when the clock has come for it. Also the reset of the "r" key and the righting of "u".
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "controls/drivecontrols.h"
#include "race/framepacer.h"
#include "world/righting.h"

#include <btBulletDynamicsCommon.h>

#include <QTimer>

// What holds a rolling truck back when no drive or brake key is down (tyres, drivetrain and
// air in one figure), as a share of its weight. Without it the wheels roll on for ever: a
// truck left at the start keeps the speed its drop onto the road gave it, and a coasting
// one never stops. At 0.05 a truck coasting on level ground slows evenly from 50 km/h to
// rest in about half a minute, and a standing one stays put on slopes of up to 1 in 20.
static const float rollingResistance = 0.05f;

void GLWidget::paivita()
{
    const qint64 now = tickClock();
    readControls(now);
    lastTick = now;

    steering = float(-double(accelX) * 0.0005);

    // A frame only when the display is ready for the next one; ticks in between only
    // read the controls and step the world.
    if (framePacer.frameDue(now))
        update();

    // Fixed steps of 1/60 s, as many as the wall clock is due for: after a stall the world
    // catches up within this tick, and the frame above shows where it got to.
    while (dynamicsWorld && stepPacer.stepDue(now))
        stepWorld();
    scheduleNextTick(now);
}

// The controls held now, the world's step with them, the camera's point and the wheels, and
// the lap gates at the new place. The controls go in before the step, so that a key acts on
// the very next step rather than on the one after it.
void GLWidget::stepWorld()
{
    // The keys held at this step's speed. The rolling resistance is each wheel's share of it
    // as an impulse over one 1/60 s step, since the library takes a wheel's brake as the most
    // impulse it may spend in one step to stop the wheel rolling: a steady force that slows
    // a rolling truck evenly and holds a standing one still.
    DrivePowers powers;
    powers.engine = carSettings->enginePower;
    powers.brake = carSettings->brakePower;
    const float weight = carSettings->chassisMass * dynamicsWorld->getGravity().length();
    powers.rolling = rollingResistance * weight * (1.0f / 60.0f) / float(vehicle->getNumWheels());
    const DriveKeys keys = controls.driveKeys();
    const DriveControls controls = driveControls(keys, float(vehicle->getCurrentSpeedKmHour()), powers);
    vehicle->setBrake(controls.rearBrake, 3);
    vehicle->setBrake(controls.rearBrake, 2);
    vehicle->setBrake(controls.frontBrake, 1);
    vehicle->setBrake(controls.frontBrake, 0);

    vehicle->applyEngineForce(controls.engineForce, 2);
    vehicle->applyEngineForce(controls.engineForce, 3);

    vehicle->setSteeringValue(steering, 0);
    vehicle->setSteeringValue(steering, 1);

    dynamicsWorld->stepSimulation(0.025f, 1, 1.0f / 60.0f);

    btTransform chassis;
    carChassis->getMotionState()->getWorldTransform(chassis);
    carX = chassis.getOrigin().x();
    carY = chassis.getOrigin().y();
    carZ = chassis.getOrigin().z();

    for (int i = 0; i < vehicle->getNumWheels(); ++i)
        vehicle->updateWheelTransform(i, true);

    previousPose = currentPose;
    capturePose(currentPose);
    ghostStep();
    // The gates see every step's place, however many frames the display shows of it.
    timeLap(currentPose.chassis.getOrigin(), stepPacer.lastStepTime());
}

// The timer wakes the tick when the next step or the next frame falls due, whichever is
// first, and the event loop sleeps until then. A test that stopped the timer to run the
// ticks itself keeps it stopped.
void GLWidget::scheduleNextTick(qint64 now)
{
    if (!tickTimer->isActive())
        return;
    qint64 next = framePacer.nextDue();
    if (dynamicsWorld)
        next = qMin(next, stepPacer.nextDue());
    tickTimer->start(millisecondsUntil(now, next));
}

void GLWidget::capturePose(RacePose &pose) const
{
    pose.chassis = vehicle->getChassisWorldTransform();
    pose.orientation = carChassis->getOrientation();
    pose.camera = btVector3(carX, carY, carZ);
    pose.wheelCount = qMin(vehicle->getNumWheels(), RacePose::maxWheels);
    for (int i = 0; i < pose.wheelCount; ++i)
        pose.wheels[i] = vehicle->getWheelInfo(i).m_worldTransform;
    pose.crateCount = qMin(crates.size(), RacePose::maxCrates);
    for (int i = 0; i < pose.crateCount; ++i)
        crates[i]->getMotionState()->getWorldTransform(pose.crates[i]);
}

// Every body back to where the race started it, at rest; the lap clock runs on, but the
// checkpoint must be passed again.
void GLWidget::resetTrack()
{
    checkpointPassed = false;

    if (vehicle) {
        vehicle->resetSuspension();
        for (int i = 0; i < vehicle->getNumWheels(); ++i)
            vehicle->updateWheelTransform(i, true);
    }

    if (!dynamicsWorld)
        return;

    const btCollisionObjectArray objects = dynamicsWorld->getCollisionObjectArray();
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
            body->forceActivationState(body == carChassis ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            body->activate();
            body->setDeactivationTime(0);
        }
        if (btOverlappingPairCache *pairs = dynamicsWorld->getBroadphase()->getOverlappingPairCache())
            pairs->cleanProxyFromPairs(body->getBroadphaseHandle(), dynamicsWorld->getDispatcher());
        if (!body->isStaticObject()) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    dynamicsWorld->getBroadphase()->resetPool(dynamicsWorld->getDispatcher());
    dynamicsWorld->getConstraintSolver()->reset();

    // The next frames show the truck at the start, not sweeping back to it.
    if (vehicle)
        holdPoseWhereTheTruckIs();
}

// The next frames show the bodies where they now are, the camera over the chassis, without
// sweeping there from the last step's places.
void GLWidget::holdPoseWhereTheTruckIs()
{
    capturePose(currentPose);
    currentPose.camera = currentPose.chassis.getOrigin();
    previousPose = currentPose;
}

// The truck back on its wheels where it lies, at rest; everything else, the lap with its
// checkpoint included, goes on as it was.
void GLWidget::rightTruck()
{
    if (!vehicle)
        return;
    const btTransform upright = rightedTransform(vehicle->getChassisWorldTransform(), rightingLift);
    carChassis->setCenterOfMassTransform(upright);
    carChassis->setInterpolationWorldTransform(upright);
    carChassis->getMotionState()->setWorldTransform(upright);
    carChassis->setLinearVelocity(btVector3(0, 0, 0));
    carChassis->setAngularVelocity(btVector3(0, 0, 0));
    vehicle->resetSuspension();
    for (int i = 0; i < vehicle->getNumWheels(); ++i)
        vehicle->updateWheelTransform(i, true);
    holdPoseWhereTheTruckIs();
}
