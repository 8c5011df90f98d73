#pragma once

#include "gfx/meshcells.h"
#include "gfx/modelparts.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <QPointer>
#include <QString>
#include <qopengl.h>

class QOpenGLContext;
class btCollisionShape;
class btDynamicsWorld;
class btRigidBody;
class btTriangleMesh;

// One 3-D object of the race: the triangles of an OBJ text in a vertex buffer, a PNG picture
// as a texture, and, where it is made with one, a rigid body whose collision shape is made of
// the same triangles. It is built and drawn with the game view's GL context current and the
// game's program in use.
class ObjModel
{
public:
    // A mass of exactly 0 gives a static body on a triangle-mesh shape, any other mass a
    // dynamic body on a convex shape. collisionScale scales the shape, not the drawing.
    // In cells: the triangles sorted into cells that drawNearestFirst can order (a track).
    using Triangles = ModelTriangles;
    ObjModel(const QString &objPath, const QString &pngPath, float mass, const btVector3 &position,
             float collisionScale, float friction, Triangles triangles = Triangles::AsWritten);
    // The same from parts made ahead, perhaps on another thread: only the body is made and
    // the buffer and texture handed to the GL here.
    ObjModel(ModelParts parts, const btVector3 &position, float friction);
    // A model for drawing alone, at `place`, with no body: the race's world has bodies of its
    // own. The parts' shape, where the world did not take it, is kept for the bounds.
    ObjModel(ModelParts parts, const btTransform &place);
    // Releases the shape and its mesh, the body and its motion state unless a world took
    // them, and the buffer and texture when their context is current.
    ~ObjModel();

    ObjModel(const ObjModel &) = delete;
    ObjModel &operator=(const ObjModel &) = delete;

    // Draws every triangle with the "matrix" and "scale" the caller has set.
    void draw();
    // The same for many copies of the model in a row (the crates, the wheels): the arrays
    // bound once, each copy drawn with drawBound after its uniforms are set, then released.
    void bindArrays();
    void drawBound();
    void releaseArrays();
    // Switches off the three arrays bindArrays switched on, for a program drawn next that reads
    // only its own (the painter's).
    static void disableArrays();
    // Draws at the body's current transform (a model without a body at its place): the
    // caller's matrix times the body's
    // translation and rotation is uploaded with the scale; on return the caller's array
    // holds its value from entry again.
    void drawTransformed(GLint matrixUniform, float matrix[16], GLint scaleUniform, float scale);
    // The same, its cells nearest the eye first and those off the screen left out, for the
    // projection the caller has uploaded. A model not built in cells draws as a whole.
    void drawNearestFirst(GLint matrixUniform, float matrix[16], GLint scaleUniform, float scale,
                          const float projection[16]);

    // The box in the model's coordinates that holds every vertex it draws: its collision
    // shape's, whose margin and any collision scale only make it larger. A model without a
    // shape has an empty box at its origin.
    void bounds(btVector3 &low, btVector3 &high) const;

    // Adds the body to the world, whose owner from then on removes and deletes the body
    // and its motion state.
    void addBodyTo(btDynamicsWorld *world);

    // Whether the OBJ text gave any triangle: a path that does not open, or a text that is
    // not OBJ, gives none.
    bool hasTriangles() const { return vertexCount > 0; }

    btRigidBody *body = nullptr;
    GLuint texture = 0;
    GLuint vertexBuffer = 0;
    int vertexCount = 0;
    float matrixBackup[16] = {};
    std::vector<MeshCell> cells;

private:
    // The body's (or the place's) translation and rotation applied to the caller's matrix,
    // which is saved first.
    void placeAtBody(float matrix[16]);
    void makeBuffers(const ModelParts &parts);

    btTriangleMesh *mesh = nullptr;
    std::vector<int> cellOrder;
    btCollisionShape *shape = nullptr;
    bool bodyInWorld = false;
    btTransform place = btTransform::getIdentity();
    QPointer<QOpenGLContext> context;
};
