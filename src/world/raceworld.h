#pragma once

#include "world/carsettings.h"
#include "world/racepose.h"
#include "world/worldparts.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <QList>

#include <memory>

class btAxisSweep3;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDefaultVehicleRaycaster;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleMesh;
struct ModelParts;
struct TrackInfo;

// The track's triangles as the world collides with them: the mesh and the static shape over
// it, which reads the mesh until it goes.
struct TrackCollision
{
    TrackCollision();
    ~TrackCollision();
    TrackCollision(TrackCollision &&) noexcept;
    TrackCollision &operator=(TrackCollision &&) noexcept;

    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
};

// The mesh and shape out of a track model's parts; what is left of them still draws.
TrackCollision takeTrackCollision(ModelParts &parts);

// Where the track stands in the world, its body and its picture alike: a tenth off the origin
// on every axis, as the tracks were laid out.
btTransform trackPlace();

// What the driver asks of the truck for one step: the engine force on each rear wheel, the
// brakes and the front wheels' steering angle.
struct VehicleDrive
{
    float engineForce = 0.0f;
    float frontBrake = 0.0f;
    float rearBrake = 0.0f;
    float steering = 0.0f;
};

// One race's physics, without a window: the world, the truck on its four ray-cast wheels over
// the track's static mesh, and the tower of thirty crates. It is built whole from the tuning,
// the track's record and its collision mesh, and released in reverse order of creation.
class RaceWorld
{
public:
    // The machinery made ahead, or, where it was not, made here.
    RaceWorld(const CarSettings &carSettings, const TrackInfo &track, TrackCollision collision,
              WorldParts machinery = WorldParts());
    ~RaceWorld();
    RaceWorld(const RaceWorld &) = delete;
    RaceWorld &operator=(const RaceWorld &) = delete;

    // One step of 1/60 s with these controls; then the chase point and the wheels where the
    // step left them.
    void step(const VehicleDrive &drive);
    // "r": every body back at its start, at rest.
    void reset();
    // "u": the truck back on its wheels where it lies, at rest.
    void rightTruck();

    // The truck's speed along its heading, in km/h, negative backwards.
    float speedKmh() const;
    // Each wheel's brake that stands for the rolling resistance over one step.
    float rollingBrake() const;
    // Where everything the frame draws stands after the last step.
    void capturePose(RacePose &pose) const;
    // The wheels as the vehicle holds them: where each is mounted, its suspension, steering
    // and spin, and its place after the last step.
    int wheelCount() const { return raycastVehicle->getNumWheels(); }
    const btWheelInfo &wheelInfo(int wheel) const { return raycastVehicle->getWheelInfo(wheel); }

    btDefaultCollisionConfiguration *collisionConfiguration() const { return configuration; }
    btCollisionDispatcher *dispatcher() const { return collisionDispatcher; }
    btAxisSweep3 *broadphase() const { return sweep; }
    btSequentialImpulseConstraintSolver *solver() const { return constraintSolver; }
    btDiscreteDynamicsWorld *dynamicsWorld() const { return world; }
    const btRaycastVehicle::btVehicleTuning &tuning() const { return vehicleTuning; }
    btDefaultVehicleRaycaster *vehicleRaycaster() const { return raycaster; }
    btRaycastVehicle *vehicle() const { return raycastVehicle; }
    btRigidBody *carChassis() const { return chassis; }
    btRigidBody *trackBody() const { return track; }
    // The thirty crates, in creation order: the lowest first.
    const QList<btRigidBody *> &crates() const { return crateBodies; }
    // The chassis's point the camera follows: its motion state's origin after the last step,
    // high above the origin until the first.
    float carX() const { return chasePoint.x(); }
    float carY() const { return chasePoint.y(); }
    float carZ() const { return chasePoint.z(); }

private:
    void buildVehicle();
    void buildCrates();

    CarSettings settings;
    btRaycastVehicle::btVehicleTuning vehicleTuning;
    btDefaultCollisionConfiguration *configuration = nullptr;
    btCollisionDispatcher *collisionDispatcher = nullptr;
    btAxisSweep3 *sweep = nullptr;
    btSequentialImpulseConstraintSolver *constraintSolver = nullptr;
    btDiscreteDynamicsWorld *world = nullptr;
    btDefaultVehicleRaycaster *raycaster = nullptr;
    btRaycastVehicle *raycastVehicle = nullptr;
    btRigidBody *chassis = nullptr;
    btRigidBody *track = nullptr;
    QList<btRigidBody *> crateBodies;
    // Every shape the construction makes (the chassis compound and its box, the crates'
    // boxes), deleted once with the world; and the track's mesh with its shape.
    QList<btCollisionShape *> collisionShapes;
    TrackCollision trackCollision;
    btVector3 chasePoint {0, 100, 0};
};
