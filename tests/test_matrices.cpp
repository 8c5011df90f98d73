// The game's matrix arithmetic against Qt's own glRotate/glTranslate-style matrices.
#include "gfx/viewmatrix.h"

#include <QMatrix4x4>
#include <QtTest>

#include <cstring>

namespace {

QMatrix4x4 fromGL(const float m[16])
{
    QMatrix4x4 matrix;
    std::memcpy(matrix.data(), m, 16 * sizeof(float));
    return matrix;
}

// A matrix with no zero and no symmetry, so a transposed or mirrored result shows.
void someMatrix(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.25f * float(i) - 1.5f + 0.125f * float(i * i % 7);
}

bool nearlyEqual(const float *a, const float *b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

QString describe(const float *m)
{
    QStringList values;
    for (int i = 0; i < 16; ++i)
        values << QString::number(double(m[i]), 'g', 6);
    return values.join(' ');
}

} // namespace

class MatricesTest : public QObject
{
    Q_OBJECT

private slots:
    void rotationMultipliesOnTheRightAsGlRotate_data();
    void rotationMultipliesOnTheRightAsGlRotate();
    void rotationAboutNoAxisScalesByTheCosine();
    void translationMovesTheOriginAlongTheMatrixAxes_data();
    void translationMovesTheOriginAlongTheMatrixAxes();
    void chaseCameraOfALevelTruck();
};

void MatricesTest::rotationMultipliesOnTheRightAsGlRotate_data()
{
    QTest::addColumn<bool>("fromIdentity");
    QTest::addColumn<float>("degrees");
    QTest::addColumn<QVector3D>("axis");
    QTest::newRow("quarter turn about y") << true << 90.0f << QVector3D(0, 1, 0);
    QTest::newRow("quarter turn back about y") << true << -90.0f << QVector3D(0, 1, 0);
    QTest::newRow("about z, long axis") << false << 12.0f << QVector3D(0, 0, 7);
    QTest::newRow("about a slanted axis") << false << 33.0f << QVector3D(1, -2, 0.5f);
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
    rotateView(m, 60.0f, 0, 0, 0);
    const float c = float(std::cos(60.0 * M_PI / 180.0));
    for (int i = 0; i < 12; ++i)
        QCOMPARE(m[i], c * before[i]);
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
    translateView(m, offset.x(), offset.y(), offset.z());
    QVERIFY2(nearlyEqual(m, expected.constData(), 1e-5f), qPrintable(describe(m)));
}

// The race's camera for a truck standing level, unturned, at the origin: the look-at
// rotation, tilted 12 degrees, pulled back, no yaw, the quarter turn and no translation.
void MatricesTest::chaseCameraOfALevelTruck()
{
    float v[16] = {
        0, -0.49180332f, -0.76822132f, 0,
        0, 0.59016401f, -0.6401844f, 0,
        0.76822132f, 0, -0.0f, 0,
        0, 0, 0, 1,
    };
    rotateView(v, 12, 0, 0, 1);
    translateView(v, -3, -3, 0);
    rotateView(v, -0.0f, 0, 0.0f, 0);
    rotateView(v, -90, 0, 1, 0);
    translateView(v, -0.0f, -0.0f, -0.0f);

    const float expected[16] = {
        0.7682f, 0, 0, 0,
        0, 0.6795f, -0.4665f, 0,
        0, 0.3584f, 0.8845f, 0,
        0, -0.9635f, 4.0530f, 1,
    };
    QVERIFY2(nearlyEqual(v, expected, 0.00005f), qPrintable(describe(v)));
}

QTEST_APPLESS_MAIN(MatricesTest)
#include "test_matrices.moc"
