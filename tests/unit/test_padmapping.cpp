// What a game controller's stick, triggers and buttons mean in a race, without a display or
// a controller: the stick's lean against the keys', the keys and the stick together, the
// buttons and triggers, and two controllers at once. Races read from SDL's virtual
// controllers are in test_gamepad.
#include "controls/keyboardtilt.h"
#include "controls/padmapping.h"

#include <QtTest>

#include <cmath>

// Makes the two structs known to Qt's meta-type system, which the columns in
// `buttonsAndTriggers_data` rely on. It has to stand at global scope before the first use.
Q_DECLARE_METATYPE(PadInputs)
Q_DECLARE_METATYPE(PadControls)

class PadMappingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them if it fails. DISPLAY must therefore
    // be unset or empty in the environment that starts the test.
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY")); }
    void stickLeansAsTheKeysDo_data();
    void stickLeansAsTheKeysDo();
    void keysAndStickTogether_data();
    void keysAndStickTogether();
    void buttonsAndTriggers_data();
    void buttonsAndTriggers();
    void twoControllersAtOnce();
};

// The signs are opposite: a stick to the right has a positive axis and share but a negative tilt,
// and one to the left the reverse.
void PadMappingTest::stickLeansAsTheKeysDo_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("share");
    QTest::addColumn<float>("tilt");

    QTest::newRow("centred") << 0 << 0.0f << 0.0f << 0.0f;
    QTest::newRow("a resting stick's wobble") << -2000 << 0.0f << 0.0f << 0.0f;
    QTest::newRow("at the dead zone's edge") << 4095 << 0.0f << 0.0f << 0.0f;
    // The share starts again from zero at the edge of the dead zone. Taken over the whole axis,
    // 5000 would be about 0.15 and the lean would jump. Full tilt is 500 at rest, so 0.031527
    // gives 15.76.
    QTest::newRow("just past the dead zone, no jump") << 5000 << 0.0f << 0.031527f << -15.76f;
    // 18432 lies midway between 4096 and 32768, so half the lean is half of the way left beyond
    // the dead zone, not half of the axis.
    QTest::newRow("half way right") << 18432 << 0.0f << 0.5f << -250.0f;
    QTest::newRow("full right at walking pace") << 32767 << 5.0f << 1.0f << -500.0f;
    // The axis reaches one step further to the left than to the right, and both ends must count as
    // full.
    QTest::newRow("full left, the axis's lowest value") << -32768 << 0.0f << -1.0f << 500.0f;
    // Full tilt falls in a straight line from 500 at 10 km/h to 100 at 80 km/h. 45 is halfway,
    // which gives 300.
    QTest::newRow("full left at 45 km/h") << -32767 << 45.0f << -1.0f << 300.0f;
    QTest::newRow("full left at 80 km/h and beyond") << -32767 << 120.0f << -1.0f << 100.0f;
    // The size of the speed counts, not its sign: at 30 km/h, 20 of the 70 km/h have passed, and
    // 500 - 400 * 20 / 70 = 385.714.
    QTest::newRow("full right reversing at 30 km/h") << 32767 << -30.0f << 1.0f << -385.714f;
}

// Full deflection leans as far as Left or Right held up to walking pace, in the same
// direction; faster, the stick's full tilt shrinks to 100 where the keys' stays at 200.
void PadMappingTest::stickLeansAsTheKeysDo()
{
    QFETCH(int, axis);
    QFETCH(float, speed);
    QFETCH(float, share);
    QFETCH(float, tilt);
    QVERIFY2(std::fabs(stickShare(axis) - share) < 1e-4f, qPrintable(QString::number(stickShare(axis))));
    QVERIFY2(std::fabs(stickTiltTarget(axis, speed) - tilt) < 0.02f,
             qPrintable(QString::number(stickTiltTarget(axis, speed))));
    // Only full deflection at up to 10 km/h has an equal among the keys; a key has no half way,
    // and above that speed the two limits part.
    if (std::fabs(share) == 1.0f && std::fabs(speed) <= 10.0f)
        QCOMPARE(stickTiltTarget(axis, speed), keyboardTiltTarget(axis < 0, axis > 0, speed));
}

void PadMappingTest::keysAndStickTogether_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("tilt");

    QTest::newRow("Left, stick centred") << true << false << 0 << 0.0f << 500.0f;
    // Each alone asks for 500. The sum is held at the full tilt and does not reach 1000.
    QTest::newRow("Left and the stick left: no further than full") << true << false << -32767 << 0.0f << 500.0f;
    QTest::newRow("Left against the stick right") << true << false << 32767 << 0.0f << 0.0f;
    QTest::newRow("the stick half left alone") << false << false << -18432 << 0.0f << 250.0f;
    // The key gives -200 and the half stick -50, but together they stop at the keys' limit of 200
    // for this speed.
    QTest::newRow("Right and the stick half right at 80 km/h") << false << true << 18432 << 80.0f << -200.0f;
    QTest::newRow("the stick full left alone at 80 km/h") << false << false << -32767 << 80.0f << 100.0f;
    // Both keys together ask for 0, which leaves the stick's own -250.
    QTest::newRow("Left and Right cancel, the stick steers") << true << true << 18432 << 0.0f << -250.0f;
}

void PadMappingTest::keysAndStickTogether()
{
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(int, axis);
    QFETCH(float, speed);
    QFETCH(float, tilt);
    // The speed goes in a third time because the limit on the combined tilt depends on it as well.
    const float target = combinedTiltTarget(keyboardTiltTarget(left, right, speed), stickTiltTarget(axis, speed), speed);
    QVERIFY2(std::fabs(target - tilt) < 0.02f, qPrintable(QString::number(target)));
}

void PadMappingTest::buttonsAndTriggers_data()
{
    QTest::addColumn<PadInputs>("inputs");
    QTest::addColumn<PadControls>("controls");

    // Starts from a default value and lets the row change it, so a row names only the fields that
    // matter and leaves the rest at their defaults.
    auto inputs = [](auto change) {
        PadInputs in;
        change(in);
        return in;
    };
    auto controls = [](auto change) {
        PadControls out;
        change(out);
        return out;
    };
    QTest::newRow("nothing held") << PadInputs() << PadControls();
    QTest::newRow("right trigger just short of a quarter")
        << inputs([](PadInputs &i) { i.rightTrigger = 8191; }) << PadControls();
    // The trigger counts as pressed from 8192 on, a quarter of 32768; the row before shows that
    // 8191 is still too little.
    QTest::newRow("right trigger at a quarter drives")
        << inputs([](PadInputs &i) { i.rightTrigger = 8192; }) << controls([](PadControls &c) { c.drive = true; });
    QTest::newRow("south button drives")
        << inputs([](PadInputs &i) { i.south = true; }) << controls([](PadControls &c) { c.drive = true; });
    QTest::newRow("left trigger fully pulled brakes")
        << inputs([](PadInputs &i) { i.leftTrigger = 32767; }) << controls([](PadControls &c) { c.brake = true; });
    QTest::newRow("west button brakes")
        << inputs([](PadInputs &i) { i.west = true; }) << controls([](PadControls &c) { c.brake = true; });
    QTest::newRow("north button resets")
        << inputs([](PadInputs &i) { i.north = true; }) << controls([](PadControls &c) { c.reset = true; });
    QTest::newRow("Start pauses")
        << inputs([](PadInputs &i) { i.start = true; }) << controls([](PadControls &c) { c.pause = true; });
    QTest::newRow("east button leaves")
        << inputs([](PadInputs &i) { i.east = true; }) << controls([](PadControls &c) { c.leave = true; });
    QTest::newRow("Back starts afresh")
        << inputs([](PadInputs &i) { i.back = true; }) << controls([](PadControls &c) { c.restart = true; });
    // Neither pedal cancels the other here: both flags are passed on.
    QTest::newRow("both triggers: drive and brake, as \"w\" and Down together")
        << inputs([](PadInputs &i) { i.leftTrigger = i.rightTrigger = 20000; })
        << controls([](PadControls &c) { c.drive = c.brake = true; });
    // -1234 lies inside the dead zone and still arrives unchanged, because the dead zone is
    // applied later, in `stickShare`.
    QTest::newRow("the stick passes through")
        << inputs([](PadInputs &i) { i.leftX = -1234; }) << controls([](PadControls &c) { c.stickX = -1234; });
}

void PadMappingTest::buttonsAndTriggers()
{
    QFETCH(PadInputs, inputs);
    QFETCH(PadControls, controls);
    QVERIFY(padControls(inputs) == controls);
}

void PadMappingTest::twoControllersAtOnce()
{
    PadControls a, b;
    a.drive = true;
    a.stickX = -3000;
    b.reset = true;
    b.stickX = 20000;
    // A button counts if either controller holds it, while the stick is taken whole from one of
    // them.
    const PadControls both = mergePadControls(a, b);
    QVERIFY(both.drive && both.reset && !both.brake && !both.leave && !both.pause);
    b.pause = true;
    QVERIFY(mergePadControls(a, b).pause && mergePadControls(b, a).pause);
    // `both` is a value of its own, made before `b.pause` was set. The stick at 20000 wins over
    // the one at -3000.
    QCOMPARE(both.stickX, 20000);
    // One step less than the other stick's 3000, so the larger deflection wins whatever its sign
    // and whichever controller is named first.
    b.stickX = 2999;
    QCOMPARE(mergePadControls(a, b).stickX, -3000);
    QCOMPARE(mergePadControls(b, a).stickX, -3000);
}

QTEST_GUILESS_MAIN(PadMappingTest)
#include "test_padmapping.moc"
