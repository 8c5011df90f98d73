#include "world/worldparts.h"

#include <btBulletDynamicsCommon.h>

WorldParts::WorldParts() = default;
WorldParts::~WorldParts() = default;
WorldParts::WorldParts(WorldParts &&) noexcept = default;
WorldParts &WorldParts::operator=(WorldParts &&) noexcept = default;

WorldParts makeWorldParts()
{
    WorldParts parts;
    parts.collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    parts.broadphase = std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 16384);
    parts.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    return parts;
}
