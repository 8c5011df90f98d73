// Races steered by Industrial I/O accelerometers: the handset's file before a device and a
// device before the keys, a race steered left and right by a device's files, and a phone
// steering as far as the handset. The devices' numbers, folders and readings without a race
// are in test_iioaccelerometer.
#include "iiodevices.h"
#include "race.h"

#include "device/iioaccelerometer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

// The angle the truck has turned about the vertical since `before`, positive to its left.
double turnedLeft(const btTransform &before, const btTransform &after)
{
    const btVector3 forward = before.getBasis().getColumn(2);
    const btVector3 right = before.getBasis().getColumn(0);
    const btVector3 now = after.getBasis().getColumn(2);
    return std::atan2(-double(now.dot(right)), double(now.dot(forward))) * 180.0 / M_PI;
}

} // namespace

class IioTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void handsetFileThenDeviceThenKeys();
    void raceSteersLeftAndRightByTheDeviceFiles();
    void phoneSteersAsFarAsTheHandset();

private:
    QTemporaryDir scratch;
};

void IioTest::initTestCase()
{
    QVERIFY(scratch.isValid());
}

// Which input steers is chosen as the race starts: the handset's file when it is there,
// otherwise an accelerometer when one is found, otherwise the keys.
void IioTest::handsetFileThenDeviceThenKeys()
{
    const QString folder = scratch.filePath("devices");
    writeDevices(folder, {{"iio:device0", accelerometer(300, -950, 0)}});
    DevicesFolder devices(folder);
    const QString handset = scratch.filePath("coord");
    writeFile(handset, "-18 -990 54\n");

    Race withHandset(1, appliedDefaults(), handset);
    QVERIFY(withHandset.start());
    withHandset.run(0.1);
    QVERIFY(!GameViewProbe::accelerometerSteers(withHandset.view));
    QVERIFY(!GameViewProbe::keyboardSteering(withHandset.view));
    QCOMPARE(GameViewProbe::accelX(withHandset.view), -18.0f);

    Race withDevice(1);
    QVERIFY(withDevice.start());
    withDevice.run(0.1);
    QVERIFY(GameViewProbe::accelerometerSteers(withDevice.view));
    QVERIFY(!GameViewProbe::keyboardSteering(withDevice.view));
    QCOMPARE(GameViewProbe::accelX(withDevice.view), 300.0f);
    // With the device there, the arrow keys do nothing.
    withDevice.press(Qt::Key_Right, QString());
    withDevice.run(0.5);
    QCOMPARE(GameViewProbe::accelX(withDevice.view), 300.0f);

    QVERIFY(QDir(folder).removeRecursively());
    Race withKeys(1);
    QVERIFY(withKeys.start());
    QVERIFY(!GameViewProbe::accelerometerSteers(withKeys.view));
    QVERIFY(GameViewProbe::keyboardSteering(withKeys.view));
}

// A race driven with "w" held, steered by writing the fake device's raw counts: to the
// left, then to the right, then left alone when the device vanishes mid-race.
void IioTest::raceSteersLeftAndRightByTheDeviceFiles()
{
    const QString folder = scratch.filePath("devices");
    // A tablet upright in landscape, level.
    writeDevices(folder, {{"iio:device0", accelerometer(0, -1000, 0)}});
    DevicesFolder devices(folder);
    const QString x = folder + "/iio:device0/in_accel_x_raw";
    const QString y = folder + "/iio:device0/in_accel_y_raw";

    Race race(1);
    QVERIFY(race.start());
    race.run(1);
    race.press(Qt::Key_W, "w");
    race.run(0.5);

    // Right edge 14 degrees lower: a reading of 250, as the handset's "250 -968 0".
    btTransform before = race.place(race.chassis());
    writeFile(x, "250\n");
    writeFile(y, "-968\n");
    race.run(2);
    QCOMPARE(GameViewProbe::accelX(race.view), 250.0f);
    const double left = turnedLeft(before, race.place(race.chassis()));

    before = race.place(race.chassis());
    writeFile(x, "-250\n");
    race.run(2);
    QCOMPARE(GameViewProbe::accelX(race.view), -250.0f);
    const double right = -turnedLeft(before, race.place(race.chassis()));

    QVERIFY(QDir(folder).removeRecursively());
    race.run(0.5);
    QCOMPARE(GameViewProbe::accelX(race.view), -250.0f);
    QCOMPARE(GameViewProbe::steering(race.view), float(250 * 0.0005));

    qInfo("turned %.1f degrees left, then %.1f degrees right", left, right);
    QVERIFY2(left > 20 && right > 20, qPrintable(QString("%1 %2").arg(left).arg(right)));
}

// The same physical tilt on the handset and on a phone held top to the left with its chip
// turned on the board steers the same way and as far.
void IioTest::phoneSteersAsFarAsTheHandset()
{
    const QString handset = scratch.filePath("coord");
    writeFile(handset, "300 -954 0\n");
    const QString folder = scratch.filePath("devices");
    // The phone's device frame reads (-954, -300, 0) held so; its chip reads (-300, 954, 0).
    writeDevices(folder, {{"iio:device0", with(accelerometer(-300, 954, 0),
                                               {{"mount_matrix", "0, -1, 0; 1, 0, 0; 0, 0, 1\n"}})}});
    DevicesFolder devices(folder);

    auto turn = [](Race &race) {
        if (!race.start())
            return 0.0;
        race.run(1);
        race.press(Qt::Key_W, "w");
        const btTransform before = race.place(race.chassis());
        race.run(2);
        return turnedLeft(before, race.place(race.chassis()));
    };
    Race onHandset(1, appliedDefaults(), handset);
    const double handsetTurn = turn(onHandset);
    Race onPhone(1);
    const double phoneTurn = turn(onPhone);
    QVERIFY(GameViewProbe::accelerometerSteers(onPhone.view));
    QCOMPARE(GameViewProbe::holding(onPhone.view), Holding::TopLeft);
    QVERIFY(std::fabs(GameViewProbe::accelX(onPhone.view) - 300.0f) < 0.01f);
    qInfo("handset turned %.2f degrees, phone %.2f", handsetTurn, phoneTurn);
    QVERIFY2(handsetTurn > 10 && std::fabs(phoneTurn - handsetTurn) < 0.05 * handsetTurn,
             qPrintable(QString("%1 %2").arg(handsetTurn).arg(phoneTurn)));
}

QTEST_MAIN(IioTest)
#include "test_iio.moc"
