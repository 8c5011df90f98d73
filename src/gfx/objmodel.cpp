/*
 * Puts prepared model parts into GL objects and draws them. Both constructors that take parts
 * upload through makeBuffers, then take over cells, mesh and shape; one adds a rigid body, the
 * other keeps a fixed place. A transformed draw calls placeAtBody, uploads the uniforms, draws
 * between bindArrays and releaseArrays, and restores the caller's matrix from matrixBackup. That
 * single backup means placeAtBody must not run again before the restoring copy.
 */
#include "gfx/objmodel.h"

#include "gfx/modelvertex.h"
#include "gfx/viewmatrix.h"

#include <btBulletDynamicsCommon.h>

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstring>

ObjModel::ObjModel(const QString &objPath, const QString &pngPath, float mass,
                   const btVector3 &position, float collisionScale, float friction, Triangles triangles)
    : ObjModel(makeModelParts({objPath, pngPath, mass, collisionScale, triangles}), position, friction)
{
}

ObjModel::ObjModel(ModelParts parts, const btVector3 &position, float friction)
{
    makeBuffers(parts);
    cells = std::move(parts.cells);
    // release() empties the parts' pointers, so their destructor does not free what this object
    // now deletes itself.
    mesh = parts.mesh.release();
    shape = parts.shape.release();

    btTransform start;
    start.setIdentity();
    start.setOrigin(position);
    btDefaultMotionState *motionState = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(parts.recipe.mass, motionState, shape, parts.inertia);
    info.m_friction = friction;
    body = new btRigidBody(info);
    // The records and the picture are the GL's now; the parts go, and their copies with them.
}

ObjModel::ObjModel(ModelParts parts, const btTransform &at)
    : place(at)
{
    makeBuffers(parts);
    cells = std::move(parts.cells);
    mesh = parts.mesh.release();
    shape = parts.shape.release();
}

void ObjModel::makeBuffers(const ModelParts &parts)
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    // The names made below belong to this context, so it is remembered for the destructor; the
    // QPointer turns null if the context is destroyed first.
    context = QOpenGLContext::currentContext();
    vertexCount = int(parts.vertices.size());

    gl->glGenBuffers(1, &vertexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * GLsizeiptr(sizeof(ModelVertex)),
                     parts.vertices.data(), GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);

    // A picture that did not load is a 0 x 0 level, an incomplete texture that samples as
    // opaque black.
    const QImage &picture = parts.picture;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width(), picture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, picture.constBits());
    // Only level 0 is uploaded, and the default minifying filter reads mipmaps, which would leave
    // the texture incomplete.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

ObjModel::~ObjModel()
{
    // The buffer and texture otherwise end with their context.
    if (context && context == QOpenGLContext::currentContext()) {
        QOpenGLFunctions *gl = context->functions();
        gl->glDeleteBuffers(1, &vertexBuffer);
        gl->glDeleteTextures(1, &texture);
    }
    if (body && !bodyInWorld) {
        delete body->getMotionState();
        delete body;
    }
    // The shape goes after a body that points to it and before the mesh it reads. Either may be
    // null, which delete accepts.
    delete shape;
    delete mesh;
}

void ObjModel::bounds(btVector3 &low, btVector3 &high) const
{
    if (!shape) {
        low = high = btVector3(0, 0, 0);
        return;
    }
    // The identity transform keeps the box in the model's own coordinates, wherever the body is.
    btTransform identity;
    identity.setIdentity();
    shape->getAabb(identity, low, high);
}

void ObjModel::addBodyTo(btDynamicsWorld *world)
{
    world->addRigidBody(body);
    // From here the destructor leaves the body alone, but placeAtBody still reads its motion
    // state, so transformed draws must end before the world's owner deletes them.
    bodyInWorld = true;
}

void ObjModel::bindArrays()
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->glEnableVertexAttribArray(0);
    gl->glEnableVertexAttribArray(1);
    gl->glEnableVertexAttribArray(2);
    const GLsizei stride = GLsizei(sizeof(ModelVertex));
    // Each pointer call records the buffer bound at that moment, so the bind above must come
    // first; the offsets 0, 12 and 20 are bytes into it.
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(offsetof(ModelVertex, position)));
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(offsetof(ModelVertex, texCoord)));
    gl->glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(offsetof(ModelVertex, normal)));
}

void ObjModel::draw()
{
    bindArrays();
    drawBound();
    releaseArrays();
}

void ObjModel::drawBound()
{
    QOpenGLContext::currentContext()->functions()->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void ObjModel::releaseArrays()
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ObjModel::disableArrays()
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        gl->glDisableVertexAttribArray(attribute);
}

void ObjModel::placeAtBody(float matrix[16])
{
    // The size is taken from the member because `matrix` is a plain pointer here; 16 floats make
    // 64 bytes.
    std::memcpy(matrixBackup, matrix, sizeof matrixBackup);

    btTransform transform = place;
    if (body)
        body->getMotionState()->getWorldTransform(transform);
    const btVector3 origin = transform.getOrigin();
    // Translation goes in before rotation, so a vertex is turned about the model's origin and then
    // moved.
    translateView(matrix, origin.x(), origin.y(), origin.z());

    btQuaternion rotation;
    transform.getBasis().getRotation(rotation);
    // A quarter turn about y gives axis (0, 1, 0) and angle 1.5708; without rotation Bullet
    // returns an arbitrary unit axis, with angle 0.
    const btVector3 axis = rotation.getAxis();
    rotateViewRadians(matrix, rotation.getAngle(), axis.x(), axis.y(), axis.z());
}

void ObjModel::drawTransformed(GLint matrixUniform, float matrix[16], GLint scaleUniform, float scale)
{
    placeAtBody(matrix);
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glUniformMatrix4fv(matrixUniform, 1, GL_FALSE, matrix);
    gl->glUniform1f(scaleUniform, scale);
    draw();

    std::memcpy(matrix, matrixBackup, sizeof matrixBackup);
}

void ObjModel::drawNearestFirst(GLint matrixUniform, float matrix[16], GLint scaleUniform, float scale,
                                const float projection[16])
{
    if (cells.empty()) {
        drawTransformed(matrixUniform, matrix, scaleUniform, scale);
        return;
    }
    placeAtBody(matrix);
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glUniformMatrix4fv(matrixUniform, 1, GL_FALSE, matrix);
    gl->glUniform1f(scaleUniform, scale);
    cellsNearestFirst(cells, scale, matrix, projection, cellOrder);
    bindArrays();
    // first and count are in vertices, so the cells must match the uploaded record order: first
    // 300 with count 60 draws triangles 100 to 119.
    for (int cell : cellOrder)
        gl->glDrawArrays(GL_TRIANGLES, cells[size_t(cell)].first, cells[size_t(cell)].count);
    releaseArrays();

    std::memcpy(matrix, matrixBackup, sizeof matrixBackup);
}
