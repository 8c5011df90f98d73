// The race's physics, built once when the view first initialises GL: the four models, the
// world, the truck on its four ray-cast wheels and the tower of thirty crates.
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "world/trackinfo.h"
#include "race/raceparts.h"
#include "gfx/objmodel.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

// False when a model gave no triangles: without its track, or without the truck it drives,
// there is no race, and the world is not made. The models made so far go with the view.
bool GLWidget::buildWorld()
{
    const auto loaded = [this](ObjModel *model, const QString &objPath) {
        if (model->hasTriangles())
            return true;
        failToStart(model == trackModel ? tr("the track %1 could not be loaded.").arg(objPath)
                                        : tr("the model %1 could not be loaded.").arg(objPath));
        return false;
    };
    // Each model from the parts made ahead where there are any; whatever is missing, or was
    // made for another track, is made here.
    const RaceModelRecipes recipes = raceModelRecipes(*trackInfo);
    RaceParts *made = raceParts.get();
    const auto partsOf = [made](ModelParts RaceParts::*which, const ModelRecipe &recipe) {
        return takeOrMakeParts(made ? &(made->*which) : nullptr, recipe);
    };
    trackModel = new ObjModel(partsOf(&RaceParts::track, recipes.track), btVector3(0.1f, 0.1f, 0.1f), 1);
    if (!loaded(trackModel, recipes.track.objPath))
        return false;
    truckModel = new ObjModel(partsOf(&RaceParts::truck, recipes.truck), btVector3(10, 10, 10), 10);
    if (!loaded(truckModel, recipes.truck.objPath))
        return false;
    wheelModel = new ObjModel(partsOf(&RaceParts::wheel, recipes.wheel), btVector3(0, 0, 0), 10);
    if (!loaded(wheelModel, recipes.wheel.objPath))
        return false;
    crateModel = new ObjModel(partsOf(&RaceParts::crate, recipes.crate), btVector3(0, 0, 0), 30);
    if (!loaded(crateModel, recipes.crate.objPath))
        return false;

    // The chassis: a 2 x 1 x 4 box whose centre sits massPosition above the centre of mass.
    btBoxShape *chassisBox = new btBoxShape(btVector3(1.0f, 0.5f, 2.0f));
    btCompoundShape *chassisShape = new btCompoundShape(true);
    collisionShapes << chassisBox << chassisShape;
    btTransform boxPlace;
    boxPlace.setIdentity();
    boxPlace.setOrigin(btVector3(0, carSettings->massPosition, 0));
    chassisShape->addChildShape(boxPlace, chassisBox);

    btVector3 chassisInertia(0, 0, 0);
    chassisShape->calculateLocalInertia(carSettings->chassisMass, chassisInertia);

    // The track record's heading is turned into radians with 180 / pi, not pi / 180; the
    // tracks' start directions were laid out with this very arithmetic.
    const float headingAngle = float(double(trackInfo->startHeading * 180.0f) / M_PI);
    btTransform chassisStart;
    chassisStart.setIdentity();
    chassisStart.setRotation(btQuaternion(btVector3(0, 1, 0), headingAngle));
    chassisStart.setOrigin(trackInfo->startPosition);
    btDefaultMotionState *chassisMotion = new btDefaultMotionState(chassisStart);
    btRigidBody::btRigidBodyConstructionInfo chassisInfo(carSettings->chassisMass, chassisMotion,
                                                         chassisShape, chassisInertia);
    carChassis = new btRigidBody(chassisInfo);

    WorldParts world = made && made->world.collisionConfiguration ? std::move(made->world) : makeWorldParts();
    collisionConfiguration = world.collisionConfiguration.release();
    dispatcher = new btCollisionDispatcher(collisionConfiguration);
    broadphase = world.broadphase.release();
    solver = world.solver.release();
    dynamicsWorld = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration);
    dynamicsWorld->setGravity(btVector3(0, -10, 0));
    // Thirty crates in one column are more than the solver's default ten passes can hold up:
    // such a tower leans further every second until it falls, on the first track within ten
    // seconds of the start. With thirty passes it settles upright and falls asleep.
    dynamicsWorld->getSolverInfo().m_numIterations = 30;
    raceParts.reset();

    trackModel->addBodyTo(dynamicsWorld);
    dynamicsWorld->addRigidBody(carChassis);

    vehicleRaycaster = new btDefaultVehicleRaycaster(dynamicsWorld);
    vehicle = new btRaycastVehicle(tuning, carChassis, vehicleRaycaster);
    // The truck keeps answering the keys while it stands still.
    carChassis->setActivationState(DISABLE_DEACTIVATION);
    dynamicsWorld->addVehicle(vehicle);
    vehicle->setCoordinateSystem(0, 1, 2);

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
        vehicle->addWheel(wheel.connection, wheelDirection, wheelAxle,
                          wheel.front ? carSettings->suspensionRestLengthFront
                                      : carSettings->suspensionRestLengthRear,
                          carSettings->wheelRadius, tuning, wheel.front);
    for (int i = 0; i < 4; ++i) {
        btWheelInfo &info = vehicle->getWheelInfo(i);
        const bool front = wheels[i].front;
        info.m_suspensionStiffness = front ? carSettings->suspensionStiffnessFront
                                           : carSettings->suspensionStiffnessRear;
        info.m_wheelsDampingRelaxation = front ? carSettings->suspensionDampingFront
                                               : carSettings->suspensionDampingRear;
        info.m_wheelsDampingCompression = front ? carSettings->suspensionCompressionFront
                                                : carSettings->suspensionCompressionRear;
        info.m_frictionSlip = front ? carSettings->frictionFront : carSettings->frictionRear;
        info.m_rollInfluence = carSettings->rollInfluence;
        // The library adds a wheel with its suspension length unset (left as the stack held
        // it) and places it from that until the first step casts the wheel's ray; the first
        // frames would draw it anywhere, up to 10^38 away. It hangs at rest length until then.
        info.m_raycastInfo.m_suspensionLength = info.getSuspensionRestLength();
        vehicle->updateWheelTransform(i, false);
    }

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
        dynamicsWorld->addRigidBody(crate);
        crates.append(crate);
    }
    return true;
}
