#pragma once

#include "gfx/meshcells.h"
#include "gfx/modelvertex.h"

#include <LinearMath/btVector3.h>

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class btCollisionShape;
class btTriangleMesh;

// Whether a model's triangles stay in the order its file lists them, or are sorted into cells
// that a frame can draw nearest first (a track).
enum class ModelTriangles { AsWritten, InCells };

// What a model is made of, before any of it is made.
struct ModelRecipe
{
    QString objPath;
    QString pngPath;
    float mass = 0;            // exactly 0: a static body on a triangle-mesh shape
    float collisionScale = 1;  // scales the shape, not the drawing
    ModelTriangles triangles = ModelTriangles::AsWritten;

    bool operator==(const ModelRecipe &other) const
    {
        return objPath == other.objPath && pngPath == other.pngPath && mass == other.mass
            && collisionScale == other.collisionScale && triangles == other.triangles;
    }
};

// A model as far as it can be made without a GL context or a world: the OBJ text read into
// the vertex buffer's records and a triangle mesh, the collision shape built over the mesh,
// and the PNG decoded into the rows the GL takes. Making these is most of a race's start,
// and none of it needs the GUI thread, so it can be done ahead, on any thread.
struct ModelParts
{
    ModelParts();
    ~ModelParts();
    ModelParts(ModelParts &&) noexcept;
    ModelParts &operator=(ModelParts &&) noexcept;

    ModelRecipe recipe;
    std::vector<ModelVertex> vertices;
    std::vector<MeshCell> cells;  // empty unless made in cells
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;  // over `mesh`, which it reads: goes first
    btVector3 inertia {0, 0, 0};
    // Rows bottom up, bytes red, green, blue, alpha: 0 x 0 for a picture that did not load.
    QImage picture;
};

ModelParts makeModelParts(const ModelRecipe &recipe);
