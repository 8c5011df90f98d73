// The models: the vertex records, the bodies, the pictures on the screen, the matrix handed
// to the shader, models made from nothing, and what a model gives back when it goes.
#include "world/trackinfo.h"
#include "gfx/chasecamera.h"
#include "gfx/projection.h"
#include "gfx/meshcells.h"
#include "gfx/modelvertex.h"
#include "gfx/objloader.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"

#include "bulletblocks.h"
#include "glsurface.h"

#include <btBulletDynamicsCommon.h>

#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Blue 102 is 102/255 = 0.4 as a float, which an eight-bit channel stores as 102 again, so the
// tests may compare cleared pixels with this colour exactly.
const QColor sky(0, 0, 102);

// The race's world, built and torn down as the game view does it.
struct World
{
    // The solver is missing from the list but is still ready in time: members are built in the
    // order they are declared, and the world, which takes pointers to the other four, is declared
    // last.
    World()
        : dispatcher(&configuration),
          broadphase(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 64),
          world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, -10, 0));
    }
    // The world owns the bodies added to it, with their motion states, but not their shapes.
    // Whoever made a shape keeps it, so a model whose body went through here still has its shape
    // to free.
    ~World()
    {
        // Removing an object shrinks the array, so the loop runs from the end; counting up would
        // skip entries.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject *object = world.getCollisionObjectArray()[i];
            btRigidBody *body = btRigidBody::upcast(object);
            // The motion state goes first, because it can be reached only through the body.
            if (body && body->getMotionState())
                delete body->getMotionState();
            // The object leaves the world before it is deleted, so the world never holds a
            // dangling pointer.
            world.removeCollisionObject(object);
            delete object;
        }
    }
    // The order of these five matters both ways: the world is built last and torn down first,
    // while everything it points to still exists.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btAxisSweep3 broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
};

// Writes the place into the motion state alone and leaves the body's own transform as it was. The
// tests that turn a model this way therefore depend on drawing taking the place from the motion
// state.
void setRotation(ObjModel &model, const btQuaternion &rotation, const btVector3 &origin)
{
    btTransform transform(rotation, origin);
    model.body->getMotionState()->setWorldTransform(transform);
}

GLint bufferSize(QOpenGLFunctions *gl, GLuint buffer)
{
    // Starting at -1 keeps a query that wrote nothing apart from a buffer that is truly empty,
    // which gives 0.
    GLint size = -1;
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// The picture sampled as GL samples it with linear filters and repeat: texel centres at
// half-integers, rows counted from the bottom of the picture.
QColor sampleLinear(const QImage &picture, float u, float v)
{
    const int w = picture.width(), h = picture.height();
    // Subtracting a half moves from picture coordinates to texel centres. With w = 64 and u = 0.5,
    // x is 31.5: x0 is 31, fx is 0.5, and texels 31 and 32 count equally.
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    // floor and not a plain cast, since x and y can be negative near the left and bottom edges:
    // -0.5 must give -1 with fraction 0.5, where a cast would give 0.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto texel = [&](int tx, int ty) {
        // The remainder keeps the sign of tx, so the width is added and the remainder taken again:
        // at w = 64, -1 becomes 63 and 64 becomes 0.
        tx = ((tx % w) + w) % w;
        ty = ((ty % h) + h) % h;
        // QImage counts rows from the top and the sampler from the bottom, so row 0 here is the
        // image's last row.
        return QColor(picture.pixel(tx, h - 1 - ty));
    };
    float channels[3];
    for (int c = 0; c < 3; ++c) {
        auto value = [&](int tx, int ty) {
            const QColor colour = texel(tx, ty);
            return float(c == 0 ? colour.red() : c == 1 ? colour.green() : colour.blue());
        };
        // First a blend along x in each of two neighbouring rows, then a blend of the two results
        // along y.
        const float bottom = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx;
        const float top = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx;
        channels[c] = bottom * (1 - fy) + top * fy;
    }
    return QColor(int(std::lround(channels[0])), int(std::lround(channels[1])),
                  int(std::lround(channels[2])));
}

// Each channel must lie within the tolerance by itself, and alpha is not looked at.
bool closeColours(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The size is taken from the first picture, so the second must be at least as large.
int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!closeColours(a.pixelColor(x, y), b.pixelColor(x, y), tolerance))
                ++count;
    return count;
}

// The comparison is exact but ignores alpha, as rgb() reports every colour as opaque. With the sky
// colour this counts the pixels a model covered.
int pixelsNotOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                ++count;
    return count;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without the ending, which then runs once for each row. The shared surface
// and shader program live from initTestCase to cleanupTestCase, and each test that uses them makes
// the surface's context current before it builds a model.
class ModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordsAreTheLoadersCornersInterleaved();
    void bodiesFollowTheirMassScaleAndFriction_data();
    void bodiesFollowTheirMassScaleAndFriction();
    void cubeShowsItsPictureWhereItStands();
    void pictureKeepsItsOrientationAndScaleActsBeforeTheMatrix();
    void quarterTurnAboutYDrawsTheTruckTurned();
    void uploadedMatrixIsTheCallersTimesTheBodysPlace_data();
    void uploadedMatrixIsTheCallersTimesTheBodysPlace();
    void missingPictureDrawsOpaqueBlack();
    void modelsWithoutTrianglesDrawNothingAndStandInAWorld();
    void releasedModelsGiveEverythingBack();
    void trackCellsHoldEveryTriangleOnce_data();
    void trackCellsHoldEveryTriangleOnce();
    void boxesOffScreen_data();
    void boxesOffScreen();
    void cellsComeNearestFirst();
    void trackDrawnNearestFirstLooksTheSame_data();
    void trackDrawnNearestFirstLooksTheSame();

private:
    // Draws the model at its body's place through the game's program with an identity
    // projection, over the sky colour, and reads the picture back.
    QImage drawnAt(ObjModel &model, const QMatrix4x4 &view, float scale);
    // The crate at the origin, unturned, drawn at half size with the given picture.
    QImage crateAtHalfSize(const QString &pngPath);

    std::unique_ptr<GLSurface> surface;
    GLuint program = 0;
    // -1 is what GL answers for a uniform it does not know, so the locations count as missing
    // until initTestCase has looked them up.
    GLint matrixLocation = -1;
    GLint projectionLocation = -1;
    GLint scaleLocation = -1;
    // Holds the generated square and its picture; the directory is removed along with this object.
    QTemporaryDir fixtures;
};

void ModelsTest::initTestCase()
{
    // The release test compares counts of live Bullet blocks, which would mean nothing if the
    // blocks were not being counted.
    QVERIFY(bulletBlocksCounted);
    // The picture is 128 pixels on a side, so with an identity projection one unit is 64 pixels
    // and the origin falls between pixels 63 and 64. The pixel positions in the tests below are
    // worked out from that.
    surface.reset(new GLSurface(128));
    QVERIFY(surface->ready);
    program = buildShaderProgram(vertexShaderText, fragmentShaderText);
    matrixLocation = surface->gl->glGetUniformLocation(program, "matrix");
    projectionLocation = surface->gl->glGetUniformLocation(program, "projection");
    scaleLocation = surface->gl->glGetUniformLocation(program, "scale");
    // GL also gives -1 for a uniform the linker dropped as unused, so this fails when a shader no
    // longer uses one of the three.
    QVERIFY(matrixLocation >= 0 && projectionLocation >= 0 && scaleLocation >= 0);

    // A flat square facing the viewer, and a picture of four coloured quarters: red, green
    // over blue, white.
    QFile quad(fixtures.filePath("quad.obj"));
    QVERIFY(quad.open(QIODevice::WriteOnly));
    // The texture's v grows with y, so the top of the picture belongs at the top of the square.
    // The two triangles share the diagonal from corner 1 to corner 3.
    quad.write("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
               "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\n"
               "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
    quad.close();
    QImage quarters(64, 64, QImage::Format_RGB32);
    // Image rows run downwards, so y below 32 is the upper half: red and green there, blue and
    // white beneath.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            quarters.setPixel(x, y, y < 32 ? (x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                           : (x < 32 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    // PNG keeps colours without loss, so the drawn quarters can be compared exactly.
    QVERIFY(quarters.save(fixtures.filePath("quarters.png")));
}

void ModelsTest::cleanupTestCase()
{
    // The program can only be deleted while its context is current, and it must go before the
    // surface is released.
    surface->makeCurrent();
    surface->gl->glDeleteProgram(program);
    surface.reset();
}

QImage ModelsTest::drawnAt(ObjModel &model, const QMatrix4x4 &view, float scale)
{
    QOpenGLFunctions *gl = surface->gl;
    surface->makeCurrent();
    surface->clear(sky.redF(), sky.greenF(), sky.blueF());
    // The uniform calls act on the program in use, both the one below and those made inside
    // drawTransformed, so the program has to be chosen first.
    gl->glUseProgram(program);
    // QMatrix4x4 stores its entries column by column, as GL expects, hence no transposing.
    gl->glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, QMatrix4x4().constData());
    float matrix[16];
    // drawTransformed gets a plain array of its own here, so the caller's view cannot change.
    std::memcpy(matrix, view.constData(), sizeof matrix);
    model.drawTransformed(matrixLocation, matrix, scaleLocation, scale);
    const QImage picture = surface->readBack();
    gl->glUseProgram(0);
    return picture;
}

QImage ModelsTest::crateAtHalfSize(const QString &pngPath)
{
    // Building a model creates GL objects, so the context must be current already; the call inside
    // drawnAt would come too late.
    surface->makeCurrent();
    ObjModel crate(":/textures/cube.obj", pngPath, 20, btVector3(0, 0, 0), 1, 30);
    QMatrix4x4 half;
    // The cube reaches from -1 to 1, so halved it spans -0.5 to 0.5, which is pixels 32 to 95 each
    // way.
    half.scale(0.5f);
    return drawnAt(crate, half, 1.0f);
}

void ModelsTest::recordsAreTheLoadersCornersInterleaved()
{
    ObjCorners corners;
    // The returned collision mesh belongs to the caller. Only the corners filled in on the side
    // are wanted, so the mesh is deleted at once.
    delete loadObjMesh(":/textures/truck.obj", corners);
    const std::vector<ModelVertex> records = interleaveCorners(corners);
    QCOMPARE(int(records.size()), corners.cornerCount());
    for (size_t k = 0; k < records.size(); ++k) {
        const ModelVertex &record = records[k];
        // Compared byte for byte, since interleaving should only move the numbers: 12 bytes are
        // three floats, 8 are two.
        QCOMPARE(std::memcmp(record.position, &corners.positions[3 * k], 12), 0);
        QCOMPARE(std::memcmp(record.texCoord, &corners.texCoords[2 * k], 8), 0);
        QCOMPARE(std::memcmp(record.normal, &corners.normals[3 * k], 12), 0);
    }

    surface->makeCurrent();
    ObjModel cube(":/textures/cube.obj", ":/textures/cube.png", 20, btVector3(0, 0, 0), 1, 30);
    // Six faces of two triangles each make 12 triangles, or 36 corners, with no sharing of
    // vertices between them.
    QCOMPARE(cube.vertexCount, 36);
    // One record takes 12 + 8 + 12 = 32 bytes, and 36 of them take 1152. Padding or a new field in
    // the record would change this number.
    QCOMPARE(bufferSize(surface->gl, cube.vertexBuffer), 1152);
}

void ModelsTest::bodiesFollowTheirMassScaleAndFriction_data()
{
    QTest::addColumn<QString>("objPath");
    QTest::addColumn<float>("mass");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<float>("collisionScale");
    QTest::addColumn<float>("friction");
    QTest::addColumn<int>("shapeType");

    // The rows pair a mass of zero with the exact triangle mesh and a positive mass with the
    // convex hull of the same triangles.
    const int mesh = TRIANGLE_MESH_SHAPE_PROXYTYPE, convex = CONVEX_TRIANGLEMESH_SHAPE_PROXYTYPE;
    QTest::newRow("track") << ":/textures/kentta.obj" << 0.0f << QVector3D(0.1f, 0.1f, 0.1f)
                           << 10.0f << 1.0f << mesh;
    QTest::newRow("truck body") << ":/textures/truck.obj" << 900.0f << QVector3D(10, 10, 10)
                                << 1.0f << 10.0f << convex;
    QTest::newRow("wheel") << ":/textures/rengas.obj" << 0.0f << QVector3D(0, 0, 0) << 10.0f
                           << 10.0f << mesh;
    QTest::newRow("crate") << ":/textures/cube.obj" << 20.0f << QVector3D(0, 0, 0) << 1.0f
                           << 30.0f << convex;
    // The only moving body with a scale other than 1, and so the only row that shows whether the
    // inertia follows the scale.
    QTest::newRow("crate at three times its size") << ":/textures/cube.obj" << 20.0f
                                                   << QVector3D(0, -3, 2) << 3.0f << 30.0f << convex;
}

void ModelsTest::bodiesFollowTheirMassScaleAndFriction()
{
    QFETCH(QString, objPath);
    QFETCH(float, mass);
    QFETCH(QVector3D, position);
    QFETCH(float, collisionScale);
    QFETCH(float, friction);
    QFETCH(int, shapeType);

    surface->makeCurrent();
    const btVector3 origin(position.x(), position.y(), position.z());
    ObjModel model(objPath, ":/textures/cube.png", mass, origin, collisionScale, friction);
    const btRigidBody *body = model.body;

    QCOMPARE(body->getCollisionShape()->getShapeType(), shapeType);
    QVERIFY(body->getCollisionShape()->getLocalScaling()
            == btVector3(collisionScale, collisionScale, collisionScale));
    // Building a model does not put its body into a world; that is left to addBodyTo.
    QVERIFY(!body->isInWorld());

    if (mass == 0.0f) {
        QVERIFY(body->isStaticObject());
        QVERIFY(body->getLocalInertia() == btVector3(0, 0, 0));
    } else {
        // Bullet keeps the inverse of the mass, so 900 is checked as 1/900.
        QCOMPARE(body->getInvMass(), 1.0f / mass);
        // The inertia of the same triangles' hull at the scaled size.
        ObjCorners corners;
        // The hull refers to this mesh without copying it. Declared first, the mesh is destroyed
        // after the hull.
        std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(objPath, corners));
        btConvexTriangleMeshShape hull(mesh.get(), true);
        btVector3 unscaled;
        // Taken before the scale is set, to have the value a body would get if its scale came too
        // late.
        hull.calculateLocalInertia(mass, unscaled);
        hull.setLocalScaling(btVector3(collisionScale, collisionScale, collisionScale));
        btVector3 expected;
        hull.calculateLocalInertia(mass, expected);
        const btVector3 inertia = body->getLocalInertia();
        for (int i = 0; i < 3; ++i) {
            // The tolerance is relative, one part in ten thousand, because the inertia grows with
            // the mass and the size.
            QVERIFY(qAbs(inertia[i] - expected[i]) <= 1e-4f * expected[i]);
            // Inertia grows with the square of the size, so three times the size gives about nine
            // times the inertia. A factor of four tells that clearly from the unscaled value.
            if (collisionScale != 1.0f)
                QVERIFY(inertia[i] > 4 * unscaled[i]);
        }
    }

    // It stands where it was put, unturned, with the given friction and the library's
    // defaults for the rest.
    for (const btTransform &transform :
         {body->getWorldTransform(), [&] { btTransform t; body->getMotionState()->getWorldTransform(t); return t; }()}) {
        QVERIFY(transform.getOrigin() == origin);
        QVERIFY(transform.getBasis() == btMatrix3x3::getIdentity());
    }
    QCOMPARE(body->getFriction(), friction);
    QCOMPARE(body->getRestitution(), 0.0f);
    QCOMPARE(body->getLinearDamping(), 0.0f);
    QCOMPARE(body->getAngularDamping(), 0.0f);
    QCOMPARE(body->getLinearSleepingThreshold(), 0.8f);
    QCOMPARE(body->getAngularSleepingThreshold(), 1.0f);
}

void ModelsTest::cubeShowsItsPictureWhereItStands()
{
    const QImage drawn = crateAtHalfSize(":/textures/cube.png");

    // The face nearest the viewer is the one at z = -1; at half size it covers the middle
    // 64 x 64 pixels. Each pixel there shows the picture at the texture coordinate of its
    // centre, found from that face's triangles.
    ObjCorners corners;
    delete loadObjMesh(":/textures/cube.obj", corners);
    const QImage picture(":/textures/cube.png");
    QVERIFY(!picture.isNull());
    int inside = 0, matching = 0;
    for (int py = 0; py < 128; ++py) {
        for (int px = 0; px < 128; ++px) {
            const QColor colour = drawn.pixelColor(px, py);
            // The face covers pixels 32 to 95. One pixel of slack is left around it, and
            // everything beyond must be untouched sky.
            if (px < 31 || px > 96 || py < 31 || py > 96) {
                QCOMPARE(colour.rgb(), sky.rgb());
                continue;
            }
            // What remains is 33 to 94, 62 pixels each way, all well within the face.
            if (px < 33 || px > 94 || py < 33 || py > 94)
                continue; // the square's edge pixels
            // Turns the pixel's centre back into model coordinates; the leading 2 undoes the half
            // size. Pixel 33 gives 2 * (33.5 / 64 - 1) = -0.953.
            const float x = 2.0f * ((float(px) + 0.5f) / 64.0f - 1.0f);
            // The same for y, with the row flipped because image rows run downwards.
            const float y = 2.0f * ((float(127 - py) + 0.5f) / 64.0f - 1.0f);
            for (int t = 0; t < corners.cornerCount() / 3; ++t) {
                // Nine floats to a triangle, x, y and z for each corner, so the three z values sit
                // at 2, 5 and 8.
                const float *p = &corners.positions[size_t(9 * t)];
                if (p[2] != -1.0f || p[5] != -1.0f || p[8] != -1.0f)
                    continue;
                // a, b and c are the weights of the triangle's corners at this point, and they sum
                // to 1. d is twice the signed area, so dividing by it makes the result independent
                // of the winding.
                const float d = (p[4] - p[7]) * (p[0] - p[6]) + (p[6] - p[3]) * (p[1] - p[7]);
                const float a = ((p[4] - p[7]) * (x - p[6]) + (p[6] - p[3]) * (y - p[7])) / d;
                const float b = ((p[7] - p[1]) * (x - p[6]) + (p[0] - p[6]) * (y - p[7])) / d;
                const float c = 1.0f - a - b;
                // A negative weight means the point is outside. Zero is let through, so a point on
                // the shared diagonal still finds a triangle.
                if (a < 0 || b < 0 || c < 0)
                    continue;
                const float *uv = &corners.texCoords[size_t(6 * t)];
                // With no perspective in this view, blending the corners' texture coordinates by
                // plain weights is what the rasteriser does too.
                const QColor expected = sampleLinear(picture, a * uv[0] + b * uv[2] + c * uv[4],
                                                     a * uv[1] + b * uv[3] + c * uv[5]);
                ++inside;
                if (closeColours(colour, expected, 3))
                    ++matching;
                // The first triangle found is enough; going on could count a point on the diagonal
                // twice.
                break;
            }
        }
    }
    // Every inner pixel must have found a triangle; otherwise the share checked next would be
    // taken from too few.
    QCOMPARE(inside, 62 * 62);
    // Of 3844 pixels at least 3805 must match within 3 per channel, which leaves a little room for
    // rounding in the filter.
    QVERIFY2(matching >= inside * 99 / 100, qPrintable(QString("%1 of %2").arg(matching).arg(inside)));
}

void ModelsTest::pictureKeepsItsOrientationAndScaleActsBeforeTheMatrix()
{
    surface->makeCurrent();
    ObjModel quad(fixtures.filePath("quad.obj"), fixtures.filePath("quarters.png"), 0,
                  btVector3(0, 0, 0), 1, 1);
    // Halved about its own centre, then moved half the screen to the right: the square
    // fills the middle of the right half, its picture the right way up.
    QMatrix4x4 right;
    // Scaled first, the square spans 0 to 1 in x, pixels 64 to 127. Moved first and then scaled,
    // it would span -0.25 to 0.75 and cover the point (60, 64), which is tested as sky below.
    right.translate(0.5f, 0, 0);
    const QImage drawn = drawnAt(quad, right, 0.5f);

    // The four points lie in the middle of their quarters, 16 pixels from the nearest edge, so
    // filtering cannot mix in a neighbour's colour.
    QCOMPARE(drawn.pixelColor(80, 48).rgb(), qRgb(255, 0, 0));
    QCOMPARE(drawn.pixelColor(112, 48).rgb(), qRgb(0, 255, 0));
    QCOMPARE(drawn.pixelColor(80, 80).rgb(), qRgb(0, 0, 255));
    QCOMPARE(drawn.pixelColor(112, 80).rgb(), qRgb(255, 255, 255));
    for (const QPoint &outside : {QPoint(60, 64), QPoint(96, 28), QPoint(96, 100), QPoint(10, 10)})
        QCOMPARE(drawn.pixelColor(outside).rgb(), sky.rgb());
}

void ModelsTest::quarterTurnAboutYDrawsTheTruckTurned()
{
    surface->makeCurrent();
    ObjModel truck(":/textures/truck.obj", ":/textures/kori.png", 900, btVector3(0, 0, 0), 1, 10);
    // Seen from above: world x to the right of the screen, world z up the screen.
    QMatrix4x4 fromAbove;
    // The turn takes z to the screen's y and y to -z, so the higher parts of the truck are nearer
    // and hide the lower ones.
    fromAbove.rotate(-90.0f, 1, 0, 0);

    const QImage straight = drawnAt(truck, fromAbove, 0.5f);
    setRotation(truck, btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(0, 0, 0));
    const QImage turned = drawnAt(truck, fromAbove, 0.5f);

    // A quarter turn about y takes x to -z, the screen's right to its bottom: the picture
    // turns clockwise. Only pixels on the outline may differ.
    const QImage expected = straight.transformed(QTransform().rotate(90));
    const int covered = pixelsNotOf(straight, sky);
    // Guards the comparisons that follow: two empty pictures would agree perfectly.
    QVERIFY(covered > 1000);
    // At most one pixel in fifty of the covered area may differ, as outlines are rasterised a
    // little differently after the turn.
    QVERIFY2(differingPixels(turned, expected, 3) <= covered / 50,
             qPrintable(QString::number(differingPixels(turned, expected, 3))));
    // The truck is longer than it is wide: unturned, the two pictures differ widely.
    QVERIFY(differingPixels(turned, straight, 3) > covered / 5);
}

void ModelsTest::uploadedMatrixIsTheCallersTimesTheBodysPlace_data()
{
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<float>("turnDegrees");
    QTest::newRow("unturned at the origin") << QVector3D(0, 0, 0) << 0.0f;
    QTest::newRow("unturned, moved") << QVector3D(3, -2, 5) << 0.0f;
    QTest::newRow("quarter turn, moved") << QVector3D(-1, 4, 0.5f) << 90.0f;
    QTest::newRow("turned back a little") << QVector3D(0, 1, 0) << -30.0f;
}

void ModelsTest::uploadedMatrixIsTheCallersTimesTheBodysPlace()
{
    QFETCH(QVector3D, origin);
    QFETCH(float, turnDegrees);

    surface->makeCurrent();
    ObjModel crate(":/textures/cube.obj", ":/textures/cube.png", 20, btVector3(0, 0, 0), 1, 30);
    // Bullet takes the angle in radians, while the QMatrix4x4 used for the expected result takes
    // degrees.
    setRotation(crate, btQuaternion(btVector3(0, 1, 0), btScalar(qDegreesToRadians(turnDegrees))),
                btVector3(origin.x(), origin.y(), origin.z()));

    QMatrix4x4 caller;
    // Rotation, shift and scale are mixed so that multiplying in the wrong order gives a visibly
    // different matrix.
    caller.rotate(12.0f, 0, 0, 1);
    caller.translate(-3, -3, 0);
    caller.scale(0.1f);
    float matrix[16];
    std::memcpy(matrix, caller.constData(), sizeof matrix);
    float entry[16];
    // A second copy of what goes in, to prove afterwards that drawing leaves the caller's matrix
    // alone.
    std::memcpy(entry, matrix, sizeof entry);

    QOpenGLFunctions *gl = surface->gl;
    gl->glUseProgram(program);
    crate.drawTransformed(matrixLocation, matrix, scaleLocation, 2.5f);
    float uploaded[16];
    // Reads back from the program what the draw call stored, so the matrix is tested without
    // looking at pixels.
    gl->glGetUniformfv(program, matrixLocation, uploaded);
    float uploadedScale = 0;
    gl->glGetUniformfv(program, scaleLocation, &uploadedScale);
    gl->glUseProgram(0);

    QCOMPARE(std::memcmp(matrix, entry, sizeof matrix), 0);
    QCOMPARE(uploadedScale, 2.5f);
    QMatrix4x4 expected = caller;
    // Each call multiplies on the right, which gives caller * shift * turn: a vertex is turned
    // first, then moved to its place, then seen by the caller.
    expected.translate(origin);
    expected.rotate(turnDegrees, 0, 1, 0);
    // The two sides compute the rotation by different routes, so they may differ in the last
    // digits.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(qAbs(uploaded[i] - expected.constData()[i]) < 1e-5f, qPrintable(QString::number(i)));
    if (turnDegrees == 0.0f) {
        // Unturned, the rotation is the identity and the translation the whole change.
        float translated[16];
        std::memcpy(translated, entry, sizeof translated);
        // Entries 12 to 15 are the last column. For the origin (3, -2, 5), each gains 3 times the
        // first column's entry, -2 times the second's and 5 times the third's.
        for (int i = 0; i < 4; ++i)
            translated[12 + i] += translated[i] * origin.x() + translated[4 + i] * origin.y()
                + translated[8 + i] * origin.z();
        // Equal to the last bit, so even a different order of the additions, here or in the
        // drawing, could make this fail.
        QCOMPARE(std::memcmp(uploaded, translated, sizeof uploaded), 0);
    }
}

void ModelsTest::missingPictureDrawsOpaqueBlack()
{
    const QImage drawn = crateAtHalfSize(":/textures/nothing.png");
    // Alpha is compared here as well, since a transparent black would also look black in the other
    // checks.
    QCOMPARE(drawn.pixelColor(64, 64).rgba(), qRgba(0, 0, 0, 255));
    QCOMPARE(drawn.pixelColor(40, 90).rgba(), qRgba(0, 0, 0, 255));
    QCOMPARE(drawn.pixelColor(10, 10).rgb(), sky.rgb());
    // The halved cube's edges fall exactly between pixels, so its face covers 64 * 64 pixels with
    // none left in doubt.
    QCOMPARE(pixelsNotOf(drawn, sky), 64 * 64);
    QCOMPARE(surface->gl->glGetError(), GLenum(GL_NO_ERROR));
}

void ModelsTest::modelsWithoutTrianglesDrawNothingAndStandInAWorld()
{
    surface->makeCurrent();
    // One body of each kind, static and moving, because the two take different shapes when there
    // are triangles.
    ObjModel ground(":/textures/nothing.obj", ":/textures/cube.png", 0, btVector3(0, 0, 0), 10, 1);
    ObjModel falling(":/textures/nothing.obj", ":/textures/cube.png", 20, btVector3(0, 5, 0), 1, 30);
    for (ObjModel *model : {&ground, &falling}) {
        QCOMPARE(model->vertexCount, 0);
        // Zero and not -1: the buffer exists and can be queried, it just holds nothing.
        QCOMPARE(bufferSize(surface->gl, model->vertexBuffer), 0);
        QCOMPARE(model->body->getCollisionShape()->getShapeType(), int(EMPTY_SHAPE_PROXYTYPE));
        QCOMPARE(pixelsNotOf(drawnAt(*model, QMatrix4x4(), 1.0f), sky), 0);
    }
    QCOMPARE(surface->gl->glGetError(), GLenum(GL_NO_ERROR));

    // Both bodies take part in a world with a crate dropped on them: the dynamic one falls,
    // and nothing stops the crate where the empty ground stands.
    World world;
    // From here on the world's destructor deletes the bodies, before the two models declared above
    // go out of scope.
    ground.addBodyTo(&world.world);
    falling.addBodyTo(&world.world);
    btBoxShape box(btVector3(1, 1, 1));
    btVector3 inertia(0, 0, 0);
    box.calculateLocalInertia(20, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(
        20, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 2, 0))),
        &box, inertia);
    btRigidBody *crate = new btRigidBody(info);
    world.world.addRigidBody(crate);
    // With zero substeps allowed, Bullet advances by exactly the time given, so this makes 120
    // steps of a sixtieth, two seconds in all.
    for (int step = 0; step < 120; ++step)
        world.world.stepSimulation(1.0f / 60.0f, 0);
    // Two seconds at gravity 10 make a fall of about 20, so 15 leaves room for the stepping; a
    // body that was held up would stay far above it.
    QVERIFY(falling.body->getWorldTransform().getOrigin().y() < 5 - 15);
    QVERIFY(crate->getWorldTransform().getOrigin().y() < 2 - 15);
    QCOMPARE(world.world.getNumCollisionObjects(), 3);
}

void ModelsTest::releasedModelsGiveEverythingBack()
{
    surface->makeCurrent();
    QOpenGLFunctions *gl = surface->gl;
    // Counted relative to now, because earlier tests or Bullet itself may still hold blocks.
    const long before = liveBulletBlocks;
    GLuint buffer = 0, texture = 0;
    for (int round = 0; round < 100; ++round) {
        // Even rounds build the track, a static mesh, and odd ones the crate, a moving hull. Every
        // third round meets both kinds, such as 0 and 3, so each is also released after a world.
        const bool track = round % 2 == 0;
        auto *model = new ObjModel(track ? ":/textures/kentta.obj" : ":/textures/cube.obj",
                                   track ? ":/textures/kentta.png" : ":/textures/cube.png",
                                   track ? 0 : 20, btVector3(0.1f, 0.1f, 0.1f), track ? 10 : 1, 1);
        // Every third race hands the body to a world, whose owner then deletes it first.
        if (round % 3 == 0) {
            // The world ends with this block and takes the body along, so the model deleted below
            // must cope with its body being gone already.
            World world;
            model->addBodyTo(&world.world);
        }
        // The names are copied out because they are needed after the model is gone.
        buffer = model->vertexBuffer;
        texture = model->texture;
        // Proves the names were live, without which the check after the delete would pass for
        // names that never existed.
        QVERIFY(gl->glIsBuffer(buffer) && gl->glIsTexture(texture));
        delete model;
        QVERIFY(!gl->glIsBuffer(buffer) && !gl->glIsTexture(texture));
    }
    QCOMPARE(liveBulletBlocks - before, 0L);

    // Without its context current a model leaves the GL names to the context.
    auto *model = new ObjModel(":/textures/cube.obj", ":/textures/cube.png", 20, btVector3(0, 0, 0), 1, 30);
    buffer = model->vertexBuffer;
    // The model is deleted with no context current, when no GL call may be made.
    surface->doneCurrent();
    delete model;
    surface->makeCurrent();
    // The name is still there, so the model did not delete it; the test then does so itself.
    QVERIFY(gl->glIsBuffer(buffer));
    gl->glDeleteBuffers(1, &buffer);
    // The Bullet side needs no context and has to be released in full all the same.
    QCOMPARE(liveBulletBlocks - before, 0L);
}

void ModelsTest::trackCellsHoldEveryTriangleOnce_data()
{
    QTest::addColumn<int>("track");
    QTest::newRow("Track 1") << 1;
    QTest::newRow("Track 2") << 2;
    QTest::newRow("Track 3") << 3;
}

// Every triangle of the track in exactly one cell, whole and with its corners in their order,
// each cell one run of the buffer, and each cell's box around its vertices.
void ModelsTest::trackCellsHoldEveryTriangleOnce()
{
    QFETCH(int, track);
    const std::unique_ptr<TrackInfo> info(createTrackInfo(track));
    ObjCorners corners;
    delete loadObjMesh(info->objPath, corners);
    // The order in which the file lists the triangles, kept for comparison, since the sorting
    // works in place on the copy.
    const std::vector<ModelVertex> written = interleaveCorners(corners);
    std::vector<ModelVertex> sorted = written;
    const std::vector<MeshCell> cells = sortIntoCells(sorted, 8);
    // A grid of 8 by 8 gives at most 64 cells, and more than 8 shows the track really was divided.
    QVERIFY(cells.size() > 8 && cells.size() <= 64);
    QCOMPARE(sorted.size(), written.size());

    int next = 0;
    for (const MeshCell &cell : cells) {
        // Each run must begin where the last one ended. With the check of the total after the
        // loop, this leaves no gap and no overlap in the buffer.
        QCOMPARE(cell.first, next);
        // A cell is never empty, and a multiple of three means no triangle is split between two
        // cells.
        QVERIFY(cell.count > 0 && cell.count % 3 == 0);
        next += cell.count;
        for (int k = cell.first; k < cell.first + cell.count; ++k)
            for (int a = 0; a < 3; ++a)
                QVERIFY(sorted[size_t(k)].position[a] >= cell.low[a] && sorted[size_t(k)].position[a] <= cell.high[a]);
    }
    QCOMPARE(next, int(sorted.size()));

    using Triangle = std::array<char, 3 * sizeof(ModelVertex)>;
    // Takes each triangle as one block of bytes and sorts the blocks, so two buffers compare equal
    // when they hold the same triangles in any order. Corners that changed places within a
    // triangle would still show, and so would a lost duplicate.
    auto triangles = [](const std::vector<ModelVertex> &vertices) {
        std::vector<Triangle> out(vertices.size() / 3);
        std::memcpy(out.data(), vertices.data(), out.size() * sizeof(Triangle));
        std::sort(out.begin(), out.end());
        return out;
    };
    QVERIFY(triangles(sorted) == triangles(written));
}

// Boxes before the game's camera, which looks down +z from the origin with its near plane at
// z = 1 and no far plane to speak of: one drawn in part is never left out.
void ModelsTest::boxesOffScreen_data()
{
    QTest::addColumn<QVector<float>>("box"); // low x, y, z, high x, y, z
    QTest::addColumn<bool>("offScreen");
    QTest::newRow("straight ahead") << QVector<float>{-1, -1, 10, 1, 1, 12} << false;
    // Reaches to z = 1.5, past the near plane at 1, so a part of it can be seen although the eye
    // is inside.
    QTest::newRow("around the eye") << QVector<float>{-1, -1, -1, 1, 1, 1.5f} << false;
    QTest::newRow("behind the eye") << QVector<float>{-1, -1, -8, 1, 1, -5} << true;
    // In front of the eye, but it ends at z = 0.5, before the near plane.
    QTest::newRow("nearer than the near plane") << QVector<float>{-1, -1, 0.2f, 1, 1, 0.5f} << true;
    QTest::newRow("far to the left") << QVector<float>{-60, -1, 10, -40, 1, 12} << true;
    QTest::newRow("across the left edge") << QVector<float>{-60, -1, 10, -5, 1, 12} << false;
    QTest::newRow("high above") << QVector<float>{-1, 30, 10, 1, 40, 12} << true;
    // Some corners lie behind the eye and some far ahead, so no single corner can settle the
    // answer.
    QTest::newRow("from behind the eye to far ahead") << QVector<float>{-1, -1, -5, 1, 1, 2000} << false;
}

void ModelsTest::boxesOffScreen()
{
    QFETCH(QVector<float>, box);
    QFETCH(bool, offScreen);
    float projection[16];
    perspectiveProjection(projection, 800, 480);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The six numbers are one array, so the low corner starts at 0 and the high corner at 3.
    QCOMPARE(boxOffScreen(box.constData(), box.constData() + 3, 1.0f, identity, projection), offScreen);
    // The same box at a tenth of its size, scaled up ten times as the track is.
    float low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        low[a] = box[a] / 10;
        high[a] = box[3 + a] / 10;
    }
    QCOMPARE(boxOffScreen(low, high, 10.0f, identity, projection), offScreen);
}

void ModelsTest::cellsComeNearestFirst()
{
    std::vector<MeshCell> cells(4);
    // The order expected below follows from these: 10, 30 and 50 are cells 1, 3 and 0, and cell 2
    // is left out altogether, not put last.
    const float zs[4] = {50, 10, -20, 30}; // the third lies behind the eye
    for (int i = 0; i < 4; ++i) {
        cells[size_t(i)].low[0] = -1, cells[size_t(i)].low[1] = -1, cells[size_t(i)].low[2] = zs[i] - 1;
        cells[size_t(i)].high[0] = 1, cells[size_t(i)].high[1] = 1, cells[size_t(i)].high[2] = zs[i] + 1;
    }
    float projection[16];
    perspectiveProjection(projection, 800, 480);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<int> order;
    cellsNearestFirst(cells, 1.0f, identity, projection, order);
    QCOMPARE(order, (std::vector<int>{1, 3, 0}));
}

void ModelsTest::trackDrawnNearestFirstLooksTheSame_data()
{
    // The same three tracks, so a track added there is drawn here too.
    trackCellsHoldEveryTriangleOnce_data();
}

// The track from the truck's start, drawn in cells nearest first, gives the picture of the
// track drawn as its file lists it, pixel for pixel, at the game's own projection.
void ModelsTest::trackDrawnNearestFirstLooksTheSame()
{
    QFETCH(int, track);
    const std::unique_ptr<TrackInfo> info(createTrackInfo(track));
    // A surface of its own, larger than the shared one, with its own program built while it is
    // current.
    GLSurface view(320);
    QVERIFY(view.ready);
    view.makeCurrent();
    const GLuint trackProgram = buildShaderProgram(vertexShaderText, fragmentShaderText);
    QOpenGLFunctions *gl = view.gl;
    float projection[16];
    perspectiveProjection(projection, 320, 320);
    QImage pictures[2];
    // Round 0 draws the triangles as written, round 1 in cells. Everything else is set up afresh
    // in the same way, so the order of drawing is the only difference.
    for (int inCells = 0; inCells < 2; ++inCells) {
        ObjModel model(info->objPath, info->pngPath, 0, btVector3(0.1f, 0.1f, 0.1f), 10, 1,
                       inCells ? ObjModel::Triangles::InCells : ObjModel::Triangles::AsWritten);
        view.clear(sky.redF(), sky.greenF(), sky.blueF());
        gl->glUseProgram(trackProgram);
        gl->glUniformMatrix4fv(gl->glGetUniformLocation(trackProgram, "projection"), 1, GL_FALSE, projection);
        float matrix[16];
        // The camera is started anew in each round because following updates the matrix in place;
        // carrying it over would give the second picture another view.
        chaseCameraStart(matrix);
        const btQuaternion heading(btVector3(0, 1, 0), info->startHeading);
        chaseCameraFollow(matrix, heading, info->startPosition.x(), info->startPosition.y(), info->startPosition.z());
        const GLint matrixAt = gl->glGetUniformLocation(trackProgram, "matrix");
        const GLint scaleAt = gl->glGetUniformLocation(trackProgram, "scale");
        if (inCells)
            model.drawNearestFirst(matrixAt, matrix, scaleAt, 10.0f, projection);
        else
            model.drawTransformed(matrixAt, matrix, scaleAt, 10.0f);
        pictures[inCells] = view.readBack();
        gl->glUseProgram(0);
    }
    // Deleted while the local surface is still current, as it belongs to that context.
    gl->glDeleteProgram(trackProgram);
    // More than a third of the picture must show the track, or two views of bare sky would pass as
    // equal.
    QVERIFY(pixelsNotOf(pictures[0], sky) > 320 * 320 / 3);
    // Tolerance 0: depth testing has to give the same pixels whichever triangle comes first.
    QCOMPARE(differingPixels(pictures[0], pictures[1], 0), 0);
}

// Supplies main() with the application object and runs the slots. The moc output is included after
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(ModelsTest)
#include "test_models.moc"
