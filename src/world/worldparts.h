#pragma once

#include <memory>

class btAxisSweep3;
class btDefaultCollisionConfiguration;
class btSequentialImpulseConstraintSolver;

// The world's machinery, which no setting of the truck changes: the collision configuration
// with its pools, the broadphase over the whole track and the solver. Their pools are
// megabytes the kernel hands out page by page, a few milliseconds that need not be the
// player's.
struct WorldParts
{
    WorldParts();
    ~WorldParts();
    WorldParts(WorldParts &&) noexcept;
    WorldParts &operator=(WorldParts &&) noexcept;

    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btAxisSweep3> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
};
WorldParts makeWorldParts();
