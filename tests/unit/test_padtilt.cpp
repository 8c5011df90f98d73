// A game controller's accelerometer steering as the handset's sensor does, without a display
// or a controller: for each way of holding and tilting, the pull of gravity (and the hands'
// shaking) is worked out in the controller's and in the handset's own axes from the pose
// alone, and the controller's reading must come out as the handset's, with the same
// steering from the drive tick. Then how the stick, the keys and a touch steer beside it.
#include "controls/padmapping.h"
#include "controls/padtilt.h"
#include "controls/racecontrols.h"
#include "race/drivetick.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <limits>

namespace {

using Vec = std::array<double, 3>;
// A device's pose: its x, y and z axes as directions in the world, where x is the player's
// right, y up and z towards the player.
using Pose = std::array<Vec, 3>;

const double gravity = 9.80665;
const double pi = 3.14159265358979323846;

double dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The pose turned by `degrees` about the axis towards the player, its right side going down.
Pose rolled(const Pose &pose, double degrees)
{
    const double a = degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
    Pose turned;
    for (size_t i = 0; i < 3; ++i) {
        const Vec &v = pose[i];
        turned[i] = {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
    }
    return turned;
}

// The pose pitched by `degrees` about the player's right-hand axis, its far side going up.
Pose pitched(const Pose &pose, double degrees)
{
    const double a = degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
    Pose turned;
    for (size_t i = 0; i < 3; ++i) {
        const Vec &v = pose[i];
        turned[i] = {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
    }
    return turned;
}

// A world vector in the device's own axes.
Vec inAxes(const Pose &pose, const Vec &world)
{
    return {dot(pose[0], world), dot(pose[1], world), dot(pose[2], world)};
}

// The handset held as it races: screen towards the player, x right, y up. A controller held
// flat in front of the player: x right, y out of its face (up), z along its grips towards the
// player. Stood up with its face towards the player, its y points at the player and its z down.
const Pose handsetUpright = {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};
const Pose controllerFlat = {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};
const Pose controllerStoodUp = {Vec{1, 0, 0}, Vec{0, 0, 1}, Vec{0, -1, 0}};

Pose poseNamed(const QString &name)
{
    if (name == "handset upright")
        return handsetUpright;
    if (name == "handset upside down")
        return rolled(handsetUpright, 180);
    if (name == "controller flat")
        return controllerFlat;
    if (name == "controller stood up")
        return controllerStoodUp;
    if (name == "controller half way up")
        return pitched(controllerFlat, 45);
    if (name == "controller face down")
        return rolled(controllerFlat, 180);
    return {};
}

// What each device reads when it is held so and the hands accelerate it by `shake` (world
// axes, m/s²). An accelerometer feels the ground's push less its own acceleration's pull:
// `shake` minus gravity. The handset's sensor gives the opposite, in milli-g, and the game
// takes its x; the controller library gives it as it is, in m/s².
float handsetReading(const Pose &pose, const Vec &shake)
{
    const Vec felt = {shake[0], shake[1] + gravity, shake[2]};
    return float(-inAxes(pose, felt)[0] / gravity * 1000.0);
}

PadInputs controllerReading(const Pose &pose, const Vec &shake)
{
    const Vec felt = {shake[0], shake[1] + gravity, shake[2]};
    const Vec reading = inAxes(pose, felt);
    PadInputs inputs;
    inputs.hasAccel = true;
    for (size_t i = 0; i < 3; ++i)
        inputs.accel[i] = float(reading[i]);
    return inputs;
}

float steeringFrom(float tilt)
{
    DriveTick tick;
    tick.steerBy(tilt);
    return tick.steering;
}

} // namespace

Q_DECLARE_METATYPE(Vec)

class PadTiltTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY")); }
    void controllerReadsAsTheHandsetTiltedAlike_data();
    void controllerReadsAsTheHandsetTiltedAlike();
    void readingsThatAreNoTilt_data();
    void readingsThatAreNoTilt();
    void controllerTiltedFurthestSteers();
    void stickKeysAndTouchSteerBesideTheTilt();
};

void PadTiltTest::controllerReadsAsTheHandsetTiltedAlike_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("handset");
    QTest::addColumn<double>("degrees");  // the right side lower by this much
    QTest::addColumn<Vec>("shake");

    const Vec still = {0, 0, 0};
    QTest::newRow("flat and level") << "controller flat" << "handset upright" << 0.0 << still;
    QTest::newRow("flat, tilted right 15 degrees") << "controller flat" << "handset upright" << 15.0 << still;
    QTest::newRow("flat, tilted left 15 degrees") << "controller flat" << "handset upright" << -15.0 << still;
    QTest::newRow("flat, tilted right 40 degrees") << "controller flat" << "handset upright" << 40.0 << still;
    QTest::newRow("flat, on its left side") << "controller flat" << "handset upright" << -90.0 << still;
    QTest::newRow("stood up, level") << "controller stood up" << "handset upright" << 0.0 << still;
    QTest::newRow("stood up, tilted right 20 degrees") << "controller stood up" << "handset upright" << 20.0 << still;
    QTest::newRow("stood up, tilted left 8 degrees") << "controller stood up" << "handset upright" << -8.0 << still;
    QTest::newRow("half way up, tilted right 25 degrees")
        << "controller half way up" << "handset upright" << 25.0 << still;
    QTest::newRow("face down, level") << "controller face down" << "handset upside down" << 0.0 << still;
    QTest::newRow("face down, tilted right 15 degrees")
        << "controller face down" << "handset upside down" << 15.0 << still;
    // The hands are never still: a jolt forward and up changes neither reading; one to the
    // side moves both alike.
    QTest::newRow("flat, tilted right 10 degrees, jolted forward and up")
        << "controller flat" << "handset upright" << 10.0 << Vec{0, 2.5, -1.5};
    QTest::newRow("flat, tilted left 10 degrees, jolted to the right")
        << "controller flat" << "handset upright" << -10.0 << Vec{0.6, 0, 0};
    QTest::newRow("stood up, tilted right 5 degrees, shaken every way")
        << "controller stood up" << "handset upright" << 5.0 << Vec{-0.3, 0.8, 0.4};
}

// The same pose of the axis across gives the same reading, and the drive tick the same
// steering, whichever way the rest of the controller faces.
void PadTiltTest::controllerReadsAsTheHandsetTiltedAlike()
{
    QFETCH(QString, controller);
    QFETCH(QString, handset);
    QFETCH(double, degrees);
    QFETCH(Vec, shake);

    const Pose controllerPose = rolled(poseNamed(controller), degrees);
    const Pose handsetPose = rolled(poseNamed(handset), degrees);
    const float expected = handsetReading(handsetPose, shake);
    if (handset == "handset upright" && shake == Vec{0, 0, 0}) {
        // Held still, the handset reads the sine of its tilt in thousandths of g.
        const float sine = float(1000 * std::sin(degrees * pi / 180));
        QVERIFY2(std::fabs(expected - sine) < 0.01f, qPrintable(QString::number(expected)));
    }

    const PadInputs inputs = controllerReading(controllerPose, shake);
    const std::optional<float> reading = padTilt(inputs.accel);
    QVERIFY(reading);
    QVERIFY2(std::fabs(*reading - expected) < 0.05f, qPrintable(QString("%1, the handset %2").arg(*reading).arg(expected)));

    // Through the race's controls as a plugged-in controller reports it, beside the handset's
    // own sensor giving its reading: the tilt each tick takes and the steering it gives.
    RaceControls pad;
    pad.reportPad(mergedPadControls({inputs}));
    QCOMPARE(pad.steering(), Steering::PadTilt);
    RaceControls sensor;
    sensor.useSensorPatience(std::chrono::seconds(2));
    sensor.useSensor([expected](float &tilt) {
        tilt = expected;
        return true;
    });
    sensor.poll(0);
    QCOMPARE(sensor.steering(), Steering::HandsetFile);
    for (float speed : {0.0f, 45.0f}) {
        const float padTiltNow = pad.tilt(123.0f, speed, 1.0 / 60);
        const float sensorTiltNow = sensor.tilt(123.0f, speed, 1.0 / 60);
        QVERIFY2(std::fabs(padTiltNow - sensorTiltNow) < 0.05f, qPrintable(QString("%1 %2").arg(padTiltNow).arg(sensorTiltNow)));
        QVERIFY(std::fabs(steeringFrom(padTiltNow) - steeringFrom(sensorTiltNow)) < 1e-5f);
    }
}

void PadTiltTest::readingsThatAreNoTilt_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("nothing reported yet") << 0.0f << 0.0f << 0.0f;
    QTest::newRow("a trace of a reading") << 0.5f << 0.5f << 0.3f;
    QTest::newRow("not a number") << nan << 9.8f << 0.0f;
    QTest::newRow("not a number beside") << 1.0f << 9.8f << nan;
    QTest::newRow("infinite") << -inf << 0.0f << 0.0f;
}

// A controller whose accelerometer gives nothing to go by steers by its stick alone, as one
// without an accelerometer does.
void PadTiltTest::readingsThatAreNoTilt()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    PadInputs inputs;
    inputs.hasAccel = true;
    inputs.accel[0] = x;
    inputs.accel[1] = y;
    inputs.accel[2] = z;
    QVERIFY(!padTilt(inputs.accel));
    RaceControls controls;
    controls.reportPad(mergedPadControls({inputs}));
    QCOMPARE(controls.steering(), Steering::Keys);
}

// Of two controllers with accelerometers the one tilted further steers, as the stick pushed
// further does; a controller without one adds nothing.
void PadTiltTest::controllerTiltedFurthestSteers()
{
    const PadInputs left = controllerReading(rolled(controllerFlat, -20), {0, 0, 0});
    const PadInputs slightlyRight = controllerReading(rolled(controllerFlat, 5), {0, 0, 0});
    const PadInputs none;
    const float twentyLeft = handsetReading(rolled(handsetUpright, -20), {0, 0, 0});
    for (const std::vector<PadInputs> &pads : {std::vector<PadInputs>{left, slightlyRight},
                                               std::vector<PadInputs>{slightlyRight, left},
                                               std::vector<PadInputs>{none, left, none}}) {
        const std::optional<float> tilt = mergedPadControls(pads).tilt;
        QVERIFY(tilt);
        QVERIFY2(std::fabs(*tilt - twentyLeft) < 0.05f, qPrintable(QString::number(*tilt)));
    }
    QVERIFY(!mergedPadControls({none, none}).tilt);
}

// While a controller's tilt steers, the stick, the keys and a touch each steer exactly as
// they do where the keys steer, for as long as they lean; let go, the tilt steers again at
// once. Pulled out, the controller leaves the keys steering; a sensor of the screen steers
// before any controller.
void PadTiltTest::stickKeysAndTouchSteerBesideTheTilt()
{
    const PadInputs tilted = controllerReading(rolled(controllerFlat, 15), {0, 0, 0});
    const float fifteenRight = handsetReading(rolled(handsetUpright, 15), {0, 0, 0});
    PadInputs plain;  // a controller without an accelerometer
    RaceControls withTilt, keysAlone;
    withTilt.reportPad(mergedPadControls({tilted}));
    keysAlone.reportPad(mergedPadControls({plain}));
    QCOMPARE(withTilt.steering(), Steering::PadTilt);
    QCOMPARE(keysAlone.steering(), Steering::Keys);
    QVERIFY(withTilt.keysSteer() && keysAlone.keysSteer());

    // Ticks at 60 Hz at 30 km/h from the reading `from`, both steered alike; the last reading.
    auto ticks = [&](int count, float from) {
        float a = from, b = from;
        for (int tick = 0; tick < count; ++tick) {
            a = withTilt.tilt(a, 30, 1.0 / 60);
            b = keysAlone.tilt(b, 30, 1.0 / 60);
            if (std::fabs(a - b) > 1e-3f)
                return std::numeric_limits<float>::quiet_NaN();
        }
        return a;
    };
    QVERIFY(std::fabs(withTilt.tilt(-400, 30, 1.0 / 60) - fifteenRight) < 0.05f);

    const auto leanBy = [&](auto lean, auto letGo) {
        lean(withTilt);
        lean(keysAlone);
        const float leaned = ticks(30, fifteenRight);
        QVERIFY2(!std::isnan(leaned) && std::fabs(leaned - fifteenRight) > 100, qPrintable(QString::number(leaned)));
        letGo(withTilt);
        letGo(keysAlone);
        QVERIFY(std::fabs(withTilt.tilt(leaned, 30, 1.0 / 60) - fifteenRight) < 0.05f);
    };
    auto stick = [&](int x) {
        return [&, x](RaceControls &controls) {
            PadInputs inputs = &controls == &withTilt ? tilted : plain;
            inputs.leftX = x;
            controls.reportPad(mergedPadControls({inputs}));
        };
    };
    leanBy(stick(-32767), stick(0));
    leanBy(stick(20000), stick(3000));  // back inside the dead zone
    leanBy([](RaceControls &c) { c.press(ControlSource::Keyboard, Control::SteerLeft); },
           [](RaceControls &c) { c.release(ControlSource::Keyboard, Control::SteerLeft); });
    leanBy([](RaceControls &c) { c.press(ControlSource::Touch, Control::SteerRight); },
           [](RaceControls &c) { c.releaseAll(ControlSource::Touch); });

    withTilt.releaseAll(ControlSource::Pad);
    QCOMPARE(withTilt.steering(), Steering::Keys);
    withTilt.reportPad(mergedPadControls({tilted}));
    QCOMPARE(withTilt.steering(), Steering::PadTilt);
    withTilt.useGamepads(false);
    QCOMPARE(withTilt.steering(), Steering::Keys);

    RaceControls sensor;
    sensor.useSensorPatience(std::chrono::seconds(2));
    sensor.useSensor([](float &tilt) {
        tilt = -70;
        return true;
    });
    sensor.reportPad(mergedPadControls({tilted}));
    sensor.poll(0);
    QCOMPARE(sensor.steering(), Steering::HandsetFile);
    QVERIFY(!sensor.keysSteer());
    QCOMPARE(sensor.tilt(0, 30, 1.0 / 60), -70.0f);
}

QTEST_GUILESS_MAIN(PadTiltTest)
#include "test_padtilt.moc"
