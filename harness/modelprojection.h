#pragma once

// What the frame tests project onto the picture: the game's matrices as Qt's, and the
// triangles of one of the game's models as its OBJ text gives them.
#include "gfx/objloader.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <QMatrix4x4>

#include <cstring>
#include <memory>
#include <vector>

namespace {

inline QMatrix4x4 fromGL(const float m[16])
{
    QMatrix4x4 matrix;
    std::memcpy(matrix.data(), m, 16 * sizeof(float));
    return matrix;
}

inline std::vector<btVector3> modelTriangles(const QString &objPath, float scale = 1.0f)
{
    ObjCorners corners;
    std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(objPath, corners));
    std::vector<btVector3> points;
    for (int k = 0; k < corners.cornerCount(); ++k)
        points.emplace_back(corners.positions[size_t(3 * k)] * scale, corners.positions[size_t(3 * k + 1)] * scale,
                            corners.positions[size_t(3 * k + 2)] * scale);
    return points;
}

} // namespace
