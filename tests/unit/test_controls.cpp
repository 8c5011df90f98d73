// The race's controls without a window: who holds what when two sources press and let go in
// every order, what the controllers' reports do beside the keys, which keys stand for which
// control, and what steers a race.
#include "device/padinputs.h"
#include "controls/keyboardtilt.h"
#include "controls/padmapping.h"
#include "controls/racecontrols.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<Control>)
Q_DECLARE_METATYPE(Steering)

namespace {

ControlSource sourceOf(QChar c)
{
    return c == 'k' ? ControlSource::Keyboard : c == 'p' ? ControlSource::Pad : ControlSource::Touch;
}

Control controlOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'w': return Control::Forward;
    case 'p': return Control::Brake;
    case 's': return Control::Back;
    case 'a': return Control::SteerLeft;
    case 'd': return Control::SteerRight;
    case 'r': return Control::Reset;
    case 'u': return Control::Upright;
    default: return Control::Leave;
    }
}

// The held controls as letters, in a fixed order; "-" for none.
QString heldLetters(const RaceControls &controls)
{
    QString letters;
    for (QChar c : QStringLiteral("wpsadrue"))
        if (controls.held(controlOf(c)))
            letters += c;
    return letters.isEmpty() ? QStringLiteral("-") : letters;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void twoSourcesPressAndLetGo_data();
    void twoSourcesPressAndLetGo();
    void controllersReportBesideTheKeys();
    void keysStandForControls_data();
    void keysStandForControls();
    void steeringChoice_data();
    void steeringChoice();
    void sensorsAndKeysSteer();
};

void ControlsTest::twoSourcesPressAndLetGo_data()
{
    // Each event: a source (k keyboard, p pad, t touch), a control ("w" forward, "p" brake,
    // "s" back, "a" and "d" steering, "r" reset, "e" leave) and + for a press, - for a
    // release; "t*" lets go of everything the touch screen holds. After each event: the
    // controls held, and for a press whether it was fresh (1) for its source.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("fresh");

    QTest::newRow("the pad's trigger let go while w is held") << "kw+ pw+ pw-" << "w w w" << "11.";
    QTest::newRow("w let go while the pad's trigger is held") << "pw+ kw+ kw-" << "w w w" << "11.";
    QTest::newRow("both let go, the keyboard last") << "kw+ pw+ pw- kw-" << "w w w -" << "11..";
    QTest::newRow("both let go, the pad last") << "pw+ kw+ kw- pw-" << "w w w -" << "11..";
    QTest::newRow("one source alone") << "kw+ kw-" << "w -" << "1.";
    QTest::newRow("a release of what was never held") << "pw- kw+ pw-" << "- w w" << ".1.";
    QTest::newRow("a press again without a release is no new press") << "kr+ kr+ pr+" << "r r r" << "101";
    QTest::newRow("other controls keep their own holders") << "kw+ pp+ kw- tp+ pp-" << "w wp p p p" << "11.1.";
    QTest::newRow("brake and back from two sources") << "ks+ tp+ ks- tp-" << "s ps p -" << "11..";
    QTest::newRow("a cancelled touch lets go of its own only") << "tw+ ta+ kw+ t*" << "w wa wa w" << "111.";
    QTest::newRow("a cancelled touch with nothing held") << "kp+ t*" << "p p" << "1.";
    QTest::newRow("touch and pad, keyboard untouched") << "tw+ pw+ tw- pe+ pe-" << "w w w we w" << "11.1.";
}

void ControlsTest::twoSourcesPressAndLetGo()
{
    QFETCH(QString, events);
    QFETCH(QString, held);
    QFETCH(QString, fresh);

    RaceControls controls;
    const QStringList steps = events.split(' ');
    const QStringList expected = held.split(' ');
    QCOMPARE(steps.size(), expected.size());
    QCOMPARE(fresh.size(), steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps[i];
        const ControlSource source = sourceOf(step[0]);
        if (step[1] == '*') {
            controls.releaseAll(source);
        } else if (step[2] == '+') {
            const bool isFresh = controls.press(source, controlOf(step[1]));
            QVERIFY2(isFresh == (fresh[i] == '1'), qPrintable(QString("step %1: %2").arg(i).arg(step)));
            QVERIFY(controls.heldBy(source, controlOf(step[1])));
        } else {
            controls.release(source, controlOf(step[1]));
            QVERIFY(!controls.heldBy(source, controlOf(step[1])));
        }
        QVERIFY2(heldLetters(controls) == expected[i],
                 qPrintable(QString("after %1 (step %2): %3").arg(step).arg(i).arg(heldLetters(controls))));
    }
    const DriveKeys keys = controls.driveKeys();
    QCOMPARE(keys.forward, controls.held(Control::Forward));
    QCOMPARE(keys.brake, controls.held(Control::Brake));
    QCOMPARE(keys.back, controls.held(Control::Back));
}

// The controllers report their whole state each tick: a held trigger is no new press on the
// next report, and what they let go of stays held by the keyboard.
void ControlsTest::controllersReportBesideTheKeys()
{
    RaceControls controls;
    PadInputs pad;
    auto report = [&] { return controls.reportPad(mergedPadControls({pad})); };

    controls.press(ControlSource::Keyboard, Control::Forward);
    pad.rightTrigger = 32767;
    QVERIFY(report().test(controlBit(Control::Forward)));
    QVERIFY(report().none());
    pad.rightTrigger = 0;
    QVERIFY(report().none());
    QVERIFY(controls.held(Control::Forward));
    QVERIFY(!controls.heldBy(ControlSource::Pad, Control::Forward));

    // The left trigger stands for Down; north, east and Start act once per press.
    pad.leftTrigger = 32767;
    pad.north = true;
    ControlSet pressed = report();
    QVERIFY(pressed.test(controlBit(Control::Back)) && pressed.test(controlBit(Control::Reset)));
    QVERIFY(!report().test(controlBit(Control::Reset)));
    pad.north = false;
    report();
    pad.north = true;
    pad.east = true;
    pad.start = true;
    pressed = report();
    QVERIFY(pressed.test(controlBit(Control::Reset)) && pressed.test(controlBit(Control::Leave))
            && pressed.test(controlBit(Control::Pause)));
    QVERIFY(report().none());
    QVERIFY(controls.driveKeys().back);

    // The stick leans with the keys, never further than full; a controller that goes lets go
    // of everything, stick included.
    pad.leftX = 32767;
    report();
    QCOMPARE(controls.tiltTarget(0), -500.0f);
    controls.press(ControlSource::Keyboard, Control::SteerLeft);
    QCOMPARE(controls.tiltTarget(0), 0.0f);
    controls.useGamepads(false);
    QVERIFY(!controls.held(Control::Back));
    QCOMPARE(controls.tiltTarget(0), 500.0f);
    QVERIFY(controls.held(Control::Forward));
    QCOMPARE(controls.tiltTarget(0), keyboardTiltTarget(true, false, 0));
}

void ControlsTest::keysStandForControls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Control>>("control");

    const std::optional<Control> none;
    QTest::newRow("w") << int(Qt::Key_W) << "w" << std::optional(Control::Forward);
    QTest::newRow("W is another key") << int(Qt::Key_W) << "W" << none;
    QTest::newRow("Up") << int(Qt::Key_Up) << "" << std::optional(Control::Forward);
    QTest::newRow("p") << int(Qt::Key_P) << "p" << std::optional(Control::Brake);
    QTest::newRow("s") << int(Qt::Key_S) << "s" << std::optional(Control::Back);
    QTest::newRow("Down") << int(Qt::Key_Down) << "" << std::optional(Control::Back);
    QTest::newRow("a") << int(Qt::Key_A) << "a" << std::optional(Control::SteerLeft);
    QTest::newRow("Left") << int(Qt::Key_Left) << "" << std::optional(Control::SteerLeft);
    QTest::newRow("d") << int(Qt::Key_D) << "d" << std::optional(Control::SteerRight);
    QTest::newRow("Right") << int(Qt::Key_Right) << "" << std::optional(Control::SteerRight);
    QTest::newRow("r") << int(Qt::Key_R) << "r" << std::optional(Control::Reset);
    QTest::newRow("u") << int(Qt::Key_U) << "u" << std::optional(Control::Upright);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << std::optional(Control::Leave);
    QTest::newRow("m") << int(Qt::Key_M) << "m" << std::optional(Control::Map);
    QTest::newRow("g") << int(Qt::Key_G) << "g" << std::optional(Control::Ghost);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << std::optional(Control::Restart);
    QTest::newRow("Space") << int(Qt::Key_Space) << " " << std::optional(Control::Pause);
    QTest::newRow("Pause") << int(Qt::Key_Pause) << "" << std::optional(Control::Pause);
    QTest::newRow("x") << int(Qt::Key_X) << "x" << none;
    QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << none;
}

void ControlsTest::keysStandForControls()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(std::optional<Control>, control);
    QVERIFY(keyControl(key, text) == control);
}

void ControlsTest::steeringChoice_data()
{
    QTest::addColumn<bool>("handset");
    QTest::addColumn<bool>("accelerometer");
    QTest::addColumn<bool>("padTilt");  // a controller with an accelerometer plugged in
    QTest::addColumn<Steering>("steering");
    QTest::newRow("the handset's file") << true << false << false << Steering::HandsetFile;
    QTest::newRow("the handset's file before an accelerometer") << true << true << false << Steering::HandsetFile;
    QTest::newRow("an accelerometer") << false << true << false << Steering::Accelerometer;
    QTest::newRow("neither: the keys") << false << false << false << Steering::Keys;
    QTest::newRow("the handset's file before a controller's tilt") << true << false << true << Steering::HandsetFile;
    QTest::newRow("an accelerometer before a controller's tilt") << false << true << true << Steering::Accelerometer;
    QTest::newRow("every one: the handset's file") << true << true << true << Steering::HandsetFile;
    QTest::newRow("a controller's tilt before the keys") << false << false << true << Steering::PadTilt;
}

// The rule, and the same choice made from real files and a controller's report.
void ControlsTest::steeringChoice()
{
    QFETCH(bool, handset);
    QFETCH(bool, accelerometer);
    QFETCH(bool, padTilt);
    QFETCH(Steering, steering);
    QCOMPARE(chooseSteering(handset, accelerometer, padTilt), steering);

    QTemporaryDir scratch;
    const QString handsetFile = scratch.filePath("coord");
    if (handset)
        writeFile(handsetFile, "-18 -990 54\n");
    const QString devices = scratch.filePath("devices");
    if (accelerometer) {
        QVERIFY(QDir().mkpath(devices + "/iio:device0"));
        writeFile(devices + "/iio:device0/name", "lis3dh-accel\n");
        writeFile(devices + "/iio:device0/in_accel_x_raw", "0\n");
        writeFile(devices + "/iio:device0/in_accel_y_raw", "-1000\n");
    }
    RaceControls controls;
    QCOMPARE(controls.steering(), Steering::Keys);
    if (padTilt) {
        PadControls pad;
        pad.tilt = 120.0f;
        controls.reportPad(pad);
        QCOMPARE(controls.steering(), Steering::PadTilt);
    }
    controls.useSensorPatience(std::chrono::seconds(2));
    controls.useSensors(handsetFile, devices);
    QCOMPARE(controls.steering(), steering);
}

// A sensor steers alone: the steering keys do nothing, its reading is the tilt, and one that
// can no longer be read keeps the last. Where the keys steer, a touch's lean is theirs.
void ControlsTest::sensorsAndKeysSteer()
{
    QTemporaryDir scratch;
    const QString handsetFile = scratch.filePath("coord");
    writeFile(handsetFile, "-18 -990 54\n");
    RaceControls sensor;
    sensor.useSensorPatience(std::chrono::seconds(2));
    sensor.useSensors(handsetFile, scratch.filePath("no devices"));
    sensor.poll(0);
    QCOMPARE(sensor.tilt(7, 0, 1.0 / 60), -18.0f);
    sensor.press(ControlSource::Keyboard, Control::SteerLeft);
    QCOMPARE(sensor.tilt(-18, 0, 1.0 / 60), -18.0f);
    QVERIFY(QFile::remove(handsetFile));
    sensor.poll(1);
    QCOMPARE(sensor.tilt(-18, 0, 1.0 / 60), -18.0f);

    RaceControls keys;
    keys.useSensorPatience(std::chrono::seconds(2));
    keys.useSensors(handsetFile, scratch.filePath("no devices"));
    QCOMPARE(keys.steering(), Steering::Keys);
    keys.press(ControlSource::Touch, Control::SteerRight);
    float accelX = 0;
    for (int tick = 0; tick < 30; ++tick)
        accelX = keys.tilt(accelX, 0, 1.0 / 60);
    QVERIFY2(accelX < -450 && accelX > -500, qPrintable(QString::number(accelX)));
    keys.releaseAll(ControlSource::Touch);
    QCOMPARE(keys.tiltTarget(0), 0.0f);
}

QTEST_GUILESS_MAIN(ControlsTest)
#include "test_controls.moc"
