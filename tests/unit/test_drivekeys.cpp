// The drive keys' controls at each speed, the reverse gear among them, and the place "u"
// puts a tipped truck back on its wheels.
#include "controls/drivecontrols.h"
#include "world/righting.h"

#include <QtTest>

#include <cmath>
#include <cstring>

// Registers the type with Qt's meta-type system, which addColumn() and QFETCH need to carry keys
// and transforms through a data table.
Q_DECLARE_METATYPE(DriveKeys)
Q_DECLARE_METATYPE(btTransform)

namespace {

// Builds a key state from letters: 'w' forward, 'p' brake, 's' back. Their order doesn't matter,
// other letters are ignored, and "" holds nothing.
DriveKeys held(const char *keys)
{
    DriveKeys held;
    held.forward = std::strchr(keys, 'w') != nullptr;
    held.brake = std::strchr(keys, 'p') != nullptr;
    held.back = std::strchr(keys, 's') != nullptr;
    return held;
}

// The turn is multiplied on the left, so the axis is a world axis and an origin in `from` swings
// about the world's origin too. To roll a headed truck about its own nose, pass column 2 of its
// basis as the axis.
btTransform turned(const btVector3 &axis, float degrees, const btTransform &from = btTransform::getIdentity())
{
    btTransform turn(btQuaternion(axis, float(double(degrees) * M_PI / 180.0)));
    return turn * from;
}

// The heading of a chassis's nose (+z) about the vertical, in degrees.
double headingDegrees(const btTransform &place)
{
    // Reads 0 for a nose along +z and 90 along +x. A vertical nose has no heading, so the test
    // checks first that the righted truck is level.
    const btVector3 nose = place.getBasis().getColumn(2);
    return std::atan2(double(nose.x()), double(nose.z())) * 180.0 / M_PI;
}

} // namespace

class DriveKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void keysGiveTheControls_data();
    void keysGiveTheControls();
    void tippedTruckIsPutBackOnItsWheels_data();
    void tippedTruckIsPutBackOnItsWheels();
};

void DriveKeysTest::keysGiveTheControls_data()
{
    QTest::addColumn<DriveKeys>("keys");
    QTest::addColumn<float>("speedKmh");
    QTest::addColumn<float>("engine");
    QTest::addColumn<float>("rear");
    QTest::addColumn<float>("front");

    // Engine 2000, brake 100, rolling resistance 7 on each wheel.
    QTest::newRow("nothing held, rolling") << held("") << 30.0f << 0.0f << 7.0f << 7.0f;
    QTest::newRow("nothing held, standing") << held("") << 0.0f << 0.0f << 7.0f << 7.0f;
    QTest::newRow("w drives") << held("w") << 0.0f << 2000.0f << 0.0f << 0.0f;
    QTest::newRow("w drives while rolling back") << held("w") << -10.0f << 2000.0f << 0.0f << 0.0f;
    QTest::newRow("p brakes the rear") << held("p") << 30.0f << 0.0f << 100.0f << 0.0f;
    QTest::newRow("w and p drive") << held("wp") << 30.0f << 2000.0f << 100.0f << 0.0f;
    QTest::newRow("Down brakes rolling forward") << held("s") << 30.0f << 0.0f << 100.0f << 0.0f;
    // This row and the next bracket the speed where "s" changes from brake to reverse: 2.5 km/h
    // still brakes, 1.5 already drives back at half the engine's 2000.
    QTest::newRow("Down brakes just above the reverse speed") << held("s") << 2.5f << 0.0f << 100.0f << 0.0f;
    QTest::newRow("Down reverses nearly stopped") << held("s") << 1.5f << -1000.0f << 0.0f << 0.0f;
    QTest::newRow("Down reverses standing") << held("s") << 0.0f << -1000.0f << 0.0f << 0.0f;
    QTest::newRow("Down keeps reversing rolling back") << held("s") << -15.0f << -1000.0f << 0.0f << 0.0f;
    // Past the limit the engine stops, but no brake or rolling resistance takes its place; all
    // three are 0.
    QTest::newRow("Down lets go at the reverse top speed") << held("s") << -20.5f << 0.0f << 0.0f << 0.0f;
    QTest::newRow("w with Down drives") << held("ws") << 0.0f << 2000.0f << 100.0f << 0.0f;
    // The brake key beats reverse: with "s" alone this speed would give -1000.
    QTest::newRow("p with Down holds a standing truck") << held("ps") << 0.0f << 0.0f << 100.0f << 0.0f;
}

void DriveKeysTest::keysGiveTheControls()
{
    QFETCH(DriveKeys, keys);
    QFETCH(float, speedKmh);
    QFETCH(float, engine);
    QFETCH(float, rear);
    QFETCH(float, front);

    DrivePowers powers;
    powers.engine = 2000;
    powers.brake = 100;
    powers.rolling = 7;
    const DriveControls controls = driveControls(keys, speedKmh, powers);
    QCOMPARE(controls.engineForce, engine);
    QCOMPARE(controls.rearBrake, rear);
    QCOMPARE(controls.frontBrake, front);
}

void DriveKeysTest::tippedTruckIsPutBackOnItsWheels_data()
{
    QTest::addColumn<btTransform>("lying");
    QTest::addColumn<double>("heading");

    const btVector3 up(0, 1, 0), side(1, 0, 0), nose(0, 0, 1);
    const btTransform headed = turned(up, 30);
    // Rolled about the world's z, not the truck's own nose: the nose (0.5, 0, 0.87) of heading 30
    // turns to (0, 0.5, 0.87), whose level part points along +z, hence heading 0 below.
    btTransform placed = turned(nose, 90, headed);
    placed.setOrigin(btVector3(-110, -2, 80));

    QTest::newRow("upright") << headed << 30.0;
    QTest::newRow("on its left side") << turned(headed.getBasis().getColumn(2), 90, headed) << 30.0;
    QTest::newRow("on its right side") << turned(headed.getBasis().getColumn(2), -90, headed) << 30.0;
    QTest::newRow("on its roof") << turned(headed.getBasis().getColumn(2), 180, headed) << 30.0;
    QTest::newRow("on its side, far from the origin") << placed << 0.0;
    const btTransform back = turned(up, 170);
    QTest::newRow("on its roof, heading back") << turned(back.getBasis().getColumn(2), 180, back) << 170.0;
    QTest::newRow("on its side, nose a little down")
        << turned(headed.getBasis().getColumn(0), 20, turned(headed.getBasis().getColumn(2), 90, headed)) << 30.0;
    // Nose straight down or up leaves no level part to read a heading from; the truck was pitched
    // from heading 0 and must come back to it.
    QTest::newRow("standing on its nose") << turned(side, 90) << 0.0;
    QTest::newRow("standing on its tail") << turned(side, -90) << 0.0;
}

// Lifted straight up, level, nose where it pointed: the lap's gates see the truck where it lay.
void DriveKeysTest::tippedTruckIsPutBackOnItsWheels()
{
    QFETCH(btTransform, lying);
    QFETCH(double, heading);

    const btTransform righted = rightedTransform(lying, rightingLift);
    const btVector3 lifted = lying.getOrigin() + btVector3(0, rightingLift, 0);
    // At x = -110 neighbouring floats lie about 8e-6 apart, so this tolerance lets the sideways
    // place move by one float step at most.
    QVERIFY((righted.getOrigin() - lifted).length() < 1e-5f);
    QVERIFY((righted.getBasis().getColumn(1) - btVector3(0, 1, 0)).length() < 1e-5f);
    QVERIFY(std::fabs(righted.getBasis().getColumn(2).y()) < 1e-5f);
    // remainder() folds the difference into -180 to 180, so -179 measured against 180 would count
    // as 1 degree, not 359.
    const double turn = std::remainder(headingDegrees(righted) - heading, 360.0);
    QVERIFY2(std::fabs(turn) < 1e-3, qPrintable(QString::number(headingDegrees(righted))));
}

QTEST_APPLESS_MAIN(DriveKeysTest)
#include "test_drivekeys.moc"
