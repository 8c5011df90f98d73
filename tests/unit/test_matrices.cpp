// The game's matrix arithmetic against Qt's own glRotate/glTranslate-style matrices, the
// quaternions' angles and axes against the physics library's, the chase camera, and the
// perspective projection's terms for views of every shape.
#include "modelprojection.h"

#include "gfx/chasecamera.h"
#include "gfx/projection.h"
#include "gfx/quaternionangle.h"
#include "gfx/viewmatrix.h"

#include <LinearMath/btQuaternion.h>

#include <QMatrix4x4>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// A matrix with no zero and no symmetry, so a transposed or mirrored result shows.
void someMatrix(float m[16])
{
    // Every term is a multiple of 1/8, so the entries are exact in float; they run from -1.5 at
    // index 0 to 2.375 at index 15. That small range is what lets the tests below use fixed
    // absolute tolerances.
    for (int i = 0; i < 16; ++i)
        m[i] = 0.25f * float(i) - 1.5f + 0.125f * float(i * i % 7);
}

bool nearlyEqual(const float *a, const float *b, float tolerance)
{
    // The tolerance is absolute and holds for each entry by itself; a difference of exactly the
    // tolerance still passes.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

QString describe(const float *m)
{
    // Values come out in storage order, so the first four are the matrix's first column, not its
    // first row.
    QStringList values;
    for (int i = 0; i < 16; ++i)
        values << QString::number(double(m[i]), 'g', 6);
    return values.join(' ');
}

} // namespace

// Qt Test carries a column's values in a QVariant, which has to know the type; Qt's own QVector3D
// needs no such line.
Q_DECLARE_METATYPE(btQuaternion)
Q_DECLARE_METATYPE(btVector3)

class MatricesTest : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data is no test of its own: Qt Test calls it to fill the table, then runs
    // the slot of the same name without the ending once for each row, so the two names must be
    // changed together.
    void rotationMultipliesOnTheRightAsGlRotate_data();
    void rotationMultipliesOnTheRightAsGlRotate();
    void rotationAboutNoAxisScalesByTheCosine();
    void translationMovesTheOriginAlongTheMatrixAxes_data();
    void translationMovesTheOriginAlongTheMatrixAxes();
    void chaseCameraOfALevelTruck();
    void quaternionAngleAndAxisAsTheLibrary_data();
    void quaternionAngleAndAxisAsTheLibrary();
    void chaseCameraTurnsWithTheTruck_data();
    void chaseCameraTurnsWithTheTruck();
    void projectionTerms_data();
    void projectionTerms();
};

void MatricesTest::rotationMultipliesOnTheRightAsGlRotate_data()
{
    QTest::addColumn<bool>("fromIdentity");
    QTest::addColumn<float>("degrees");
    QTest::addColumn<QVector3D>("axis");
    QTest::newRow("quarter turn about y") << true << 90.0f << QVector3D(0, 1, 0);
    QTest::newRow("quarter turn back about y") << true << -90.0f << QVector3D(0, 1, 0);
    // The axis has length 7, so this row passes only if the axis is brought to unit length before
    // it is used.
    QTest::newRow("about z, long axis") << false << 12.0f << QVector3D(0, 0, 7);
    QTest::newRow("about a slanted axis") << false << 33.0f << QVector3D(1, -2, 0.5f);
    // 400 degrees must give the same matrix as 40.
    QTest::newRow("more than a turn") << false << 400.0f << QVector3D(0, 1, 1);
    QTest::newRow("no angle") << false << 0.0f << QVector3D(1, 0, 0);
}

void MatricesTest::rotationMultipliesOnTheRightAsGlRotate()
{
    QFETCH(bool, fromIdentity);
    QFETCH(float, degrees);
    QFETCH(QVector3D, axis);

    float m[16];
    someMatrix(m);
    if (fromIdentity)
        std::memcpy(m, QMatrix4x4().constData(), sizeof m);
    // The expected matrix is copied from m before rotateView changes m in place.
    QMatrix4x4 expected = fromGL(m);
    expected.rotate(degrees, axis);

    rotateView(m, degrees, axis.x(), axis.y(), axis.z());
    QVERIFY2(nearlyEqual(m, expected.constData(), 2e-5f), qPrintable(describe(m)));
}

void MatricesTest::rotationAboutNoAxisScalesByTheCosine()
{
    float m[16];
    someMatrix(m);
    float before[16];
    std::memcpy(before, m, sizeof m);
    // With a zero axis the rotation's axis and sine terms vanish and only the cosine on the
    // diagonal is left, so the three axis columns shrink by cos 60 = 0.5: m[0] goes from -1.5 to
    // -0.75. It also means the zero length must not be divided by.
    rotateView(m, 60.0f, 0, 0, 0);
    const float c = float(std::cos(60.0 * M_PI / 180.0));
    for (int i = 0; i < 12; ++i)
        QCOMPARE(m[i], c * before[i]);
    // The last column holds the origin, which a rotation multiplied on the right leaves alone.
    for (int i = 12; i < 16; ++i)
        QCOMPARE(m[i], before[i]);
}

void MatricesTest::translationMovesTheOriginAlongTheMatrixAxes_data()
{
    QTest::addColumn<QVector3D>("offset");
    QTest::newRow("along x") << QVector3D(4, 0, 0);
    QTest::newRow("down and back") << QVector3D(0, -3, -2.5f);
    QTest::newRow("everywhere") << QVector3D(0.1f, 0.1f, 0.1f);
    QTest::newRow("nowhere") << QVector3D(0, 0, 0);
}

void MatricesTest::translationMovesTheOriginAlongTheMatrixAxes()
{
    QFETCH(QVector3D, offset);
    float m[16];
    someMatrix(m);
    QMatrix4x4 expected = fromGL(m);
    expected.translate(offset);
    // Only the last column should change, by the offset measured along the first three. For the
    // row "along x", m[12] becomes 2 + 4 * -1.5 = -4.
    translateView(m, offset.x(), offset.y(), offset.z());
    QVERIFY2(nearlyEqual(m, expected.constData(), 1e-5f), qPrintable(describe(m)));
}

// The race's camera for a truck standing level, unturned, at the origin: the look-at
// rotation, tilted 12 degrees, pulled back, no yaw, the quarter turn and no translation.
void MatricesTest::chaseCameraOfALevelTruck()
{
    float v[16];
    // The array is uninitialised until chaseCameraStart has written to it, so that call has to
    // come before chaseCameraFollow.
    chaseCameraStart(v);
    chaseCameraFollow(v, btQuaternion(0, 0, 0, 1), 0, 0, 0);

    // Each line is one column, the last being the translation. The first three are neither of unit
    // length nor all at right angles, so the transpose of this matrix is not its inverse.
    const float expected[16] = {
        0.7682f, 0, 0, 0,
        0, 0.6795f, -0.4665f, 0,
        0, 0.3584f, 0.8845f, 0,
        0, -0.9635f, 4.0530f, 1,
    };
    // Half a unit in the fourth decimal, the precision to which the numbers above are written.
    QVERIFY2(nearlyEqual(v, expected, 0.00005f), qPrintable(describe(v)));
}

void MatricesTest::quaternionAngleAndAxisAsTheLibrary_data()
{
    QTest::addColumn<btQuaternion>("q");
    QTest::newRow("identity") << btQuaternion(0, 0, 0, 1);
    QTest::newRow("quarter turn about y") << btQuaternion(btVector3(0, 1, 0), float(M_PI / 2));
    QTest::newRow("turn about -y") << btQuaternion(btVector3(0, -1, 0), 2.5f);
    QTest::newRow("half turn about x") << btQuaternion(btVector3(1, 0, 0), float(M_PI));
    QTest::newRow("skew axis") << btQuaternion(btVector3(1, 2, -3).normalized(), 0.7f);
    // A negative w means more than a half turn, here about 5.52 radians; the angle must not be
    // shortened by flipping the axis.
    QTest::newRow("negative w") << btQuaternion(0.1f, 0.3f, -0.2f, -0.927362f);
    // The library gives up on the axis when 1 - w * w is below ten float epsilons, about 1.19e-6.
    // A turn of 0.002 gives about 1.0e-6 and falls under it; 0.0025 in the next row gives about
    // 1.6e-6 and keeps its y axis.
    QTest::newRow("tiny turn, axis undefined") << btQuaternion(btVector3(0, 1, 0), 0.002f);
    QTest::newRow("just above the threshold") << btQuaternion(btVector3(0, 1, 0), 0.0025f);
    // The literal rounds to the next float above 1, where an unclamped arc cosine would give NaN.
    QTest::newRow("w rounded above 1") << btQuaternion(0, 0, 0, 1.0000001f);
    QTest::newRow("w rounded below -1") << btQuaternion(0, 0, 0, -1.0000001f);
}

// Bit for bit what btQuaternion::getAngle and getAxis give, including the clamped w and the
// (1, 0, 0) axis of a turn too small to have one.
void MatricesTest::quaternionAngleAndAxisAsTheLibrary()
{
    QFETCH(btQuaternion, q);
    QCOMPARE(quaternionAngle(q.w()), q.getAngle());
    float axis[3];
    quaternionAxis(q.x(), q.y(), q.z(), q.w(), axis);
    const btVector3 expected = q.getAxis();
    QCOMPARE(axis[0], expected.x());
    QCOMPARE(axis[1], expected.y());
    QCOMPARE(axis[2], expected.z());
    // The product is formed in double and rounded to float once, at the end.
    QCOMPARE(angleInDegrees(q.getAngle()), float(double(q.getAngle()) * 180.0 / M_PI));
}

void MatricesTest::chaseCameraTurnsWithTheTruck_data()
{
    // Used as radians by the btQuaternion constructor below.
    QTest::addColumn<float>("yaw");
    QTest::addColumn<btVector3>("position");
    QTest::newRow("start of Track 1") << float(double(94 * 180.0f) / M_PI) << btVector3(-40, 3, -65);
    QTest::newRow("start of Track 3") << float(double(-170 * 180.0f) / M_PI) << btVector3(-40, 3, -10);
    QTest::newRow("a quarter turn left") << float(M_PI / 2) << btVector3(5, 1, 7);
    QTest::newRow("a quarter turn right") << float(-M_PI / 2) << btVector3(-5, 2, 3);
    QTest::newRow("nearly a half turn") << 3.1f << btVector3(100, -2, -80);
}

// Whatever way the truck faces and wherever it is, a point of the truck's own frame is seen
// where the same point of an unturned truck at the origin is seen: the camera follows the
// truck's position and its heading.
void MatricesTest::chaseCameraTurnsWithTheTruck()
{
    QFETCH(float, yaw);
    QFETCH(btVector3, position);

    const btQuaternion turned(btVector3(0, 1, 0), yaw);
    float reference[16], view[16];
    chaseCameraStart(reference);
    chaseCameraFollow(reference, btQuaternion(0, 0, 0, 1), 0, 0, 0);
    chaseCameraStart(view);
    chaseCameraFollow(view, turned, position.x(), position.y(), position.z());

    const QMatrix4x4 seenFromReference = fromGL(reference);
    const QMatrix4x4 seen = fromGL(view);
    // For the quarter turn left at (5, 1, 7), the local point (0, 0, 5) lies at (10, 1, 7) in the
    // world. Both cameras must put it near (0, 0.83, 8.48).
    for (const btVector3 &local : {btVector3(0, 0, 5), btVector3(2, 0, 0), btVector3(-1, 1.5f, -3)}) {
        const btVector3 world = position + quatRotate(turned, local);
        const QVector3D a = seenFromReference.map(QVector3D(local.x(), local.y(), local.z()));
        const QVector3D b = seen.map(QVector3D(world.x(), world.y(), world.z()));
        // Looser than the matrix checks, because world coordinates of up to about 100 have to
        // cancel out in float.
        QVERIFY2((a - b).length() < 2e-4f, qPrintable(QString("%1 %2 %3 against %4 %5 %6")
                                                        .arg(b.x()).arg(b.y()).arg(b.z())
                                                        .arg(a.x()).arg(a.y()).arg(a.z())));
    }
}

void MatricesTest::projectionTerms_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("aspect");
    QTest::newRow("handset 800 x 480") << 800 << 480 << 800.0f / 480.0f;
    QTest::newRow("portrait 480 x 800") << 480 << 800 << 0.6f;
    QTest::newRow("desktop 1920 x 1080") << 1920 << 1080 << 1920.0f / 1080.0f;
    QTest::newRow("square") << 600 << 600 << 1.0f;
    // A view without height must not divide by zero: 800 / 1 = 800.
    QTest::newRow("no height counts as one pixel") << 800 << 0 << 800.0f;
}

void MatricesTest::projectionTerms()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, aspect);

    QCOMPARE(viewAspect(width, height), aspect);

    // Filled with a value no term has, so that an entry perspectiveProjection leaves unwritten
    // fails the test instead of passing as a chance zero.
    float matrix[16];
    for (float &term : matrix)
        term = 42.0f;
    perspectiveProjection(matrix, width, height);

    const float f = float(1.0 / std::tan(double(0.392625f)));
    // Guards the expected value itself, before the matrix is held against it.
    QVERIFY(std::abs(f - 2.41474f) < 1e-4f);
    for (int i = 0; i < 16; ++i) {
        float expected = 0.0f;
        switch (i) {
        // Only this term depends on the view's shape: in portrait, 2.41474 / 0.6 is about 4.0246,
        // while index 5 stays at 2.41474.
        case 0: expected = f / aspect; break;
        case 5: expected = f; break;
        case 10: expected = -0.998001998f; break;
        case 11: expected = 1.998001998f; break;
        case 14: expected = -1.0f; break;
        default: break;
        }
        // An exact comparison, so reordering the projection's arithmetic or changing its precision
        // can fail this even when the result is as good.
        QVERIFY2(matrix[i] == expected, qPrintable(QStringLiteral("index %1: %2").arg(i).arg(matrix[i])));
    }
}

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(MatricesTest)
#include "test_matrices.moc"
