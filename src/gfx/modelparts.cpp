#include "gfx/modelparts.h"

#include "gfx/objloader.h"

#include <btBulletCollisionCommon.h>

#include <QGLWidget>

ModelParts::ModelParts() = default;
ModelParts::ModelParts(ModelParts &&) noexcept = default;
ModelParts &ModelParts::operator=(ModelParts &&) noexcept = default;

ModelParts::~ModelParts()
{
    // The shape reads the mesh until it goes.
    shape.reset();
    mesh.reset();
}

ModelParts makeModelParts(const ModelRecipe &recipe)
{
    ModelParts parts;
    parts.recipe = recipe;
    {
        ObjCorners corners;
        parts.mesh.reset(loadObjMesh(recipe.objPath, corners));
        parts.vertices = interleaveCorners(corners);
    }
    // Eight by eight over the ground: a track's hills and bends fall into cells small enough
    // to order, and a frame makes no more than 64 draw calls for it.
    if (recipe.triangles == ModelTriangles::InCells)
        parts.cells = sortIntoCells(parts.vertices, 8);

    // A text without triangles still gets a body. Bullet cannot build a bounding volume
    // tree or a hull from nothing, so such a model stands on an empty shape, which every
    // world accepts and nothing collides with.
    btTriangleMesh *mesh = parts.mesh.get();
    if (mesh->getNumTriangles() == 0)
        parts.shape = std::make_unique<btEmptyShape>();
    else if (recipe.mass == 0.0f)
        parts.shape = std::make_unique<btBvhTriangleMeshShape>(mesh, true, true);
    else
        parts.shape = std::make_unique<btConvexTriangleMeshShape>(mesh, true);
    const float scale = recipe.collisionScale;
    parts.shape->setLocalScaling(btVector3(scale, scale, scale));

    // The inertia is that of the scaled shape, so it is computed after the scaling.
    if (recipe.mass != 0.0f && mesh->getNumTriangles() != 0)
        parts.shape->calculateLocalInertia(recipe.mass, parts.inertia);

    parts.picture = QGLWidget::convertToGLFormat(QImage(recipe.pngPath));
    return parts;
}
