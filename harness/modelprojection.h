#pragma once

// What the frame tests project onto the picture: the game's matrices as Qt's, the camera a
// race frame is drawn with, and the triangles of one of the game's models as its OBJ text
// gives them, painted where that camera shows them.
#include "gfx/chasecamera.h"
#include "gfx/objloader.h"
#include "gfx/projection.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btTransform.h>

#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QVector4D>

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

// The camera of a race frame in a view of `view` pixels: the game's projection times its chase
// camera behind a chassis of this orientation at this place, as the vertex shader combines them.
inline QMatrix4x4 chaseCameraMatrix(QSize view, const btQuaternion &chassisOrientation, const btVector3 &car)
{
    float projection[16];
    perspectiveProjection(projection, view.width(), view.height());
    float matrix[16];
    chaseCameraStart(matrix);
    chaseCameraFollow(matrix, chassisOrientation, car.x(), car.y(), car.z());
    return fromGL(projection) * fromGL(matrix);
}

// Where a point of the world lands on a picture of `size` pixels, top row first; `inFront` says
// whether it lies in front of the camera.
inline QPointF onPicture(const QMatrix4x4 &camera, const btVector3 &world, QSize size, bool *inFront = nullptr)
{
    const QVector4D clip = camera * QVector4D(world.x(), world.y(), world.z(), 1.0f);
    if (inFront)
        *inFront = clip.w() > 0;
    return QPointF((clip.x() / clip.w() + 1) * 0.5 * size.width(), (1 - clip.y() / clip.w()) * 0.5 * size.height());
}

// The triangles where `place` puts them in the world, painted white into the mask as the camera
// shows them; false when any of their corners lies behind the camera.
inline bool paintModel(QImage &mask, const QMatrix4x4 &camera, const btTransform &place,
                       const std::vector<btVector3> &triangles)
{
    bool inFront = true;
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        QPointF corner[3];
        for (int c = 0; c < 3; ++c) {
            bool front = true;
            corner[c] = onPicture(camera, place * triangles[k + size_t(c)], mask.size(), &front);
            inFront = inFront && front;
        }
        painter.drawPolygon(corner, 3);
    }
    return inFront;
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
