// Industrial I/O accelerometers without a display: their sysfs numbers and mount matrices,
// the way the screen is held, folders of attribute files as the kernel shows them, and the
// readings made from them. Races steered by them are in test_iio.
#include "device/iioaccelerometer.h"
#include "iiodevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

Files without(Files files, const QString &name)
{
    files.erase(name);
    return files;
}

} // namespace

Q_DECLARE_METATYPE(Vector3)
Q_DECLARE_METATYPE(Holding)
Q_DECLARE_METATYPE(Devices)

class IioAccelerometerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void attributeNumbers_data();
    void attributeNumbers();
    void mountMatrices_data();
    void mountMatrices();
    void milliGFromRawOffsetAndScale();
    void holdingFollowsTheLowerEdge_data();
    void holdingFollowsTheLowerEdge();
    void steeringTiltNeverTurnsTheHoldingRound();
    void sysfsFolders_data();
    void sysfsFolders();
    void readingFollowsTheFilesAndKeepsTheLastWhenTheyFail();
    void folderComesFromTheEnvironment();

private:
    QTemporaryDir scratch;
};

void IioAccelerometerTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    QVERIFY(scratch.isValid());
}

void IioAccelerometerTest::attributeNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("a raw count") << QByteArray("-512\n") << true << -512.0;
    QTest::newRow("a scale") << QByteArray("0.009576") << true << 0.009576;
    QTest::newRow("blanks around") << QByteArray("  17 \n") << true << 17.0;
    QTest::newRow("a plus sign") << QByteArray("+3") << true << 3.0;
    QTest::newRow("empty") << QByteArray() << false << 0.0;
    QTest::newRow("a line feed only") << QByteArray("\n") << false << 0.0;
    QTest::newRow("text") << QByteArray("abc\n") << false << 0.0;
    QTest::newRow("a number and text") << QByteArray("12 mg\n") << false << 0.0;
    QTest::newRow("two numbers") << QByteArray("1 2\n") << false << 0.0;
    QTest::newRow("an exponent") << QByteArray("1e3") << false << 0.0;
    QTest::newRow("not a number") << QByteArray("nan") << false << 0.0;
    QTest::newRow("infinite") << QByteArray("inf") << false << 0.0;
    QTest::newRow("two points") << QByteArray("1.2.3") << false << 0.0;
    QTest::newRow("two minus signs") << QByteArray("--1") << false << 0.0;
    QTest::newRow("a NUL") << QByteArray("12\0", 3) << false << 0.0;
}

void IioAccelerometerTest::attributeNumbers()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const std::optional<double> number = iioNumber(text);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, value);
}

void IioAccelerometerTest::mountMatrices_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isMatrix");
    QTest::addColumn<QVector<double>>("rows");
    QTest::newRow("identity") << QByteArray("1, 0, 0; 0, 1, 0; 0, 0, 1\n") << true
                              << QVector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    QTest::newRow("axes swapped, z turned over") << QByteArray("0, 1, 0; 1, 0, 0; 0, 0, -1\n") << true
                                                 << QVector<double>{0, 1, 0, 1, 0, 0, 0, 0, -1};
    QTest::newRow("a quarter turn, no spaces") << QByteArray("0,-1,0;1,0,0;0,0,1") << true
                                               << QVector<double>{0, -1, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("tilted by 45 degrees") << QByteArray("0.7071, -0.7071, 0; 0.7071, 0.7071, 0; 0, 0, 1") << true
                                          << QVector<double>{0.7071, -0.7071, 0, 0.7071, 0.7071, 0, 0, 0, 1};
    QTest::newRow("two rows") << QByteArray("1, 0, 0; 0, 1, 0\n") << false << QVector<double>{};
    QTest::newRow("four rows") << QByteArray("1, 0, 0; 0, 1, 0; 0, 0, 1; 0, 0, 0") << false << QVector<double>{};
    QTest::newRow("a row of two") << QByteArray("1, 0; 0, 1, 0; 0, 0, 1") << false << QVector<double>{};
    QTest::newRow("a word") << QByteArray("1, 0, 0; 0, one, 0; 0, 0, 1") << false << QVector<double>{};
    QTest::newRow("an empty cell") << QByteArray("1, , 0; 0, 1, 0; 0, 0, 1") << false << QVector<double>{};
    QTest::newRow("empty") << QByteArray() << false << QVector<double>{};
}

void IioAccelerometerTest::mountMatrices()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isMatrix);
    QFETCH(QVector<double>, rows);
    const std::optional<Matrix3> matrix = mountMatrixFromText(text);
    QCOMPARE(matrix.has_value(), isMatrix);
    if (isMatrix)
        QCOMPARE(QVector<double>(matrix->begin(), matrix->end()), rows);
}

void IioAccelerometerTest::milliGFromRawOffsetAndScale()
{
    // 1 g is about 1000, as the handset's line reads it.
    QCOMPARE(axisMilliG(1024, 0, standardGravity / 1024), 1000.0);
    QCOMPARE(axisMilliG(-512, 0, 0.019153613), -512 * 0.019153613 / standardGravity * 1000);
    // The offset is added to the raw count before the scale.
    QCOMPARE(axisMilliG(90, 10, standardGravity / 100), 1000.0);
    QCOMPARE(axisMilliG(0, 0, 1), 0.0);
    // The matrix's row i makes the device's axis i of the sensor's axes.
    const Matrix3 quarter = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    QCOMPARE(inDeviceFrame(quarter, {100, 200, 300}), (Vector3{-200, 100, 300}));
    QCOMPARE(inDeviceFrame(identityMatrix, {100, 200, 300}), (Vector3{100, 200, 300}));
}

void IioAccelerometerTest::holdingFollowsTheLowerEdge_data()
{
    QTest::addColumn<Vector3>("device");
    QTest::addColumn<Holding>("previous");
    QTest::addColumn<Holding>("holding");
    QTest::addColumn<float>("tilt");
    // Turned 15 degrees from the way it is held: a reading of 259.
    QTest::newRow("upright, level") << Vector3{0, -1000, 0} << Holding::Upright << Holding::Upright << 0.0f;
    QTest::newRow("upright, right edge lower") << Vector3{259, -966, 0} << Holding::Upright << Holding::Upright << 259.0f;
    QTest::newRow("upside down") << Vector3{259, 966, 0} << Holding::Upright << Holding::UpsideDown << -259.0f;
    QTest::newRow("top to the left") << Vector3{-966, -259, 0} << Holding::Upright << Holding::TopLeft << 259.0f;
    QTest::newRow("top to the right") << Vector3{966, -259, 0} << Holding::Upright << Holding::TopRight << -259.0f;
    QTest::newRow("top to the left, other edge lower") << Vector3{-966, 259, 0} << Holding::TopLeft << Holding::TopLeft << -259.0f;
    QTest::newRow("top to the right, other edge lower") << Vector3{966, 259, 0} << Holding::TopRight << Holding::TopRight << 259.0f;
    // Lying flat the screen has no lower edge: it keeps the way it was last held.
    QTest::newRow("flat after top left") << Vector3{-100, 50, -995} << Holding::TopLeft << Holding::TopLeft << -50.0f;
    QTest::newRow("flat after upright") << Vector3{-100, 50, -995} << Holding::Upright << Holding::Upright << -100.0f;
    // Far from flat but under half a g along the screen: kept too.
    QTest::newRow("steep, little pull along the screen") << Vector3{-450, 0, -890} << Holding::Upright << Holding::Upright << -450.0f;
}

void IioAccelerometerTest::holdingFollowsTheLowerEdge()
{
    QFETCH(Vector3, device);
    QFETCH(Holding, previous);
    QFETCH(Holding, holding);
    QFETCH(float, tilt);
    QCOMPARE(holdingAfter(device, previous), holding);
    QCOMPARE(handsetTilt(device, holding), tilt);
}

// A phone held top to the left and turned further and further towards top up: its reading
// grows with the turn as the handset's does, and only past 60 degrees, far beyond any
// steering, is it held another way.
void IioAccelerometerTest::steeringTiltNeverTurnsTheHoldingRound()
{
    Holding holding = Holding::TopLeft;
    for (int degrees = -59; degrees <= 59; ++degrees) {
        const double turn = degrees * M_PI / 180.0;
        const Vector3 device = {-1000 * std::cos(turn), -1000 * std::sin(turn), 0};
        holding = holdingAfter(device, holding);
        QCOMPARE(holding, Holding::TopLeft);
        QVERIFY(std::fabs(handsetTilt(device, holding) - 1000 * std::sin(turn)) < 1e-3);
    }
    holding = holdingAfter({-477, -879, 0}, holding);  // 61.5 degrees
    QCOMPARE(holding, Holding::Upright);
    QCOMPARE(handsetTilt({-477, -879, 0}, holding), -477.0f);
}

void IioAccelerometerTest::sysfsFolders_data()
{
    QTest::addColumn<Devices>("devices");
    QTest::addColumn<bool>("found");
    QTest::addColumn<float>("tilt");
    QTest::addColumn<QString>("steers");

    // A tablet upright in landscape, its right edge 14 degrees lower: about 250 milli-g.
    QTest::newRow("one scale")
        << Devices{{"iio:device0", accelerometer(250, -968, 0)}} << true << 250.0f << "left";
    QTest::newRow("a scale per axis, over the shared one")
        << Devices{{"iio:device0", with(accelerometer(125, -484, 0),
                                                         {{"in_accel_x_scale", "0.0196133\n"},
                                                          {"in_accel_y_scale", "0.0196133\n"},
                                                          {"in_accel_scale", "5\n"}})}}
        << true << 250.0f << "left";
    QTest::newRow("no scale: the raw counts are m/s2")
        << Devices{{"iio:device0", without(with(raws(-2, -9, 0), {{"name", "accel\n"}}), "in_accel_scale")}}
        << true << float(-2 / standardGravity * 1000) << "right";
    QTest::newRow("a shared offset and one for x")
        << Devices{{"iio:device0", with(accelerometer(-270, -978, 0),
                                                         {{"in_accel_offset", "10\n"}, {"in_accel_x_offset", "20\n"}})}}
        << true << -250.0f << "right";
    // A phone, natural in portrait, turned a quarter to race in landscape; its chip sits
    // turned a quarter the other way on the board (mount matrix "0, -1, 0; 1, 0, 0; 0, 0, 1").
    // Its right-hand edge as the player holds it is 250 milli-g lower in both cases.
    QTest::newRow("phone, top to the left, mount_matrix")
        << Devices{{"iio:device0", with(accelerometer(-250, 968, 0),
                                                         {{"mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1\n"}})}}
        << true << 250.0f << "left";
    QTest::newRow("phone, top to the right, in_mount_matrix")
        << Devices{{"iio:device0", with(accelerometer(250, -968, 0),
                                                         {{"in_mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1\n"}})}}
        << true << 250.0f << "left";
    QTest::newRow("phone, top to the right, chip turned over, in_accel_mount_matrix")
        << Devices{{"iio:device0", with(accelerometer(-968, -250, 0),
                                                         {{"in_accel_mount_matrix", "-1, 0, 0; 0, 1, 0; 0, 0, -1\n"}})}}
        << true << -250.0f << "right";
    QTest::newRow("a missing z: a two-axis sensor")
        << Devices{{"iio:device0", without(accelerometer(250, -968, 0), "in_accel_z_raw")}}
        << true << 250.0f << "left";
    QTest::newRow("a missing y: not used")
        << Devices{{"iio:device0", without(accelerometer(250, -968, 0), "in_accel_y_raw")}}
        << false << 0.0f << "keys";
    QTest::newRow("a raw count that is no number: no reading yet")
        << Devices{{"iio:device0", with(accelerometer(250, -968, 0), {{"in_accel_x_raw", "busy\n"}})}}
        << true << 123.0f << "as before";
    QTest::newRow("a scale that is no number: not used")
        << Devices{{"iio:device0", with(accelerometer(250, -968, 0), {{"in_accel_scale", "fast\n"}})}}
        << false << 0.0f << "keys";
    QTest::newRow("a broken mount matrix: not used")
        << Devices{{"iio:device0", with(accelerometer(250, -968, 0), {{"mount_matrix", "1, 0, 0; 0, 1, 0\n"}})}}
        << false << 0.0f << "keys";
    QTest::newRow("a pressure sensor, then the accelerometer")
        << Devices{{"iio:device0", {{"name", "bmp280\n"}, {"in_pressure_raw", "1013\n"}}},
                                    {"iio:device1", accelerometer(-250, -968, 0)}}
        << true << -250.0f << "right";
    QTest::newRow("named an accelerometer but without axes: not used")
        << Devices{{"iio:device0", {{"name", "lis3dh-accel\n"}}}} << false << 0.0f << "keys";
    QTest::newRow("a convertible's base passed over for its display")
        << Devices{{"iio:device0", with(accelerometer(0, 0, -1000), {{"label", "accel-base\n"}})},
                                    {"iio:device1", with(accelerometer(250, -968, 0), {{"label", "accel-display\n"}})}}
        << true << 250.0f << "left";
    QTest::newRow("no devices") << Devices{} << false << 0.0f << "keys";
}

// Each case as the game meets it: the folder made before the race, searched as a race
// starts, read once as a tick reads it.
void IioAccelerometerTest::sysfsFolders()
{
    QFETCH(Devices, devices);
    QFETCH(bool, found);
    QFETCH(float, tilt);
    QFETCH(QString, steers);

    const QString folder = scratch.filePath("devices");
    writeDevices(folder, devices);
    std::unique_ptr<IioAccelerometer> sensor = IioAccelerometer::find(folder);
    QCOMPARE(sensor != nullptr, found);
    if (!sensor)
        return;
    float accelX = 123.0f;
    sensor->read(accelX);
    QVERIFY2(std::fabs(accelX - tilt) < 0.01f, qPrintable(QString::number(accelX)));
    // Positive readings steer to the left, as the handset's and the Left key's do.
    const float steering = float(-double(accelX) * 0.0005);
    if (steers == "left")
        QVERIFY(steering < 0);
    else if (steers == "right")
        QVERIFY(steering > 0);
}

// A reading made anew from the files on every tick; a device that fails in any way keeps
// the last reading, and goes on once it reads again.
void IioAccelerometerTest::readingFollowsTheFilesAndKeepsTheLastWhenTheyFail()
{
    const QString folder = scratch.filePath("devices");
    writeDevices(folder, {{"iio:device0", accelerometer(100, -990, 0)}});
    std::unique_ptr<IioAccelerometer> sensor = IioAccelerometer::find(folder);
    QVERIFY(sensor);
    float accelX = 0.0f;
    sensor->read(accelX);
    QCOMPARE(accelX, 100.0f);

    const QString x = folder + "/iio:device0/in_accel_x_raw";
    const QString y = folder + "/iio:device0/in_accel_y_raw";
    writeFile(x, "-300\n");
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    writeFile(x, "garbage\n");
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    writeFile(x, "40\n");
    writeFile(y, "\n");  // a y that does not read spoils the whole reading
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    writeFile(y, "-990\n");
    writeFile(x, QByteArray(1024 * 1024, '7'));  // a megabyte costs one bounded read, and is no number
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    QVERIFY(QFile::remove(x));
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    QVERIFY(QDir(folder).removeRecursively());
    sensor->read(accelX);
    QCOMPARE(accelX, -300.0f);
    writeDevices(folder, {{"iio:device0", accelerometer(60, -990, 0)}});
    sensor->read(accelX);
    QCOMPARE(accelX, 60.0f);
}

void IioAccelerometerTest::folderComesFromTheEnvironment()
{
    QCOMPARE(QString::fromLatin1(iioDevicesPath), QString("/sys/bus/iio/devices"));
    {
        DevicesFolder chosen("/somewhere/else");
        QCOMPARE(iioDevicesFolder(), QString("/somewhere/else"));
    }
    {
        DevicesFolder empty("");
        QCOMPARE(iioDevicesFolder(), QString("/sys/bus/iio/devices"));
    }
}

QTEST_GUILESS_MAIN(IioAccelerometerTest)
#include "test_iioaccelerometer.moc"
