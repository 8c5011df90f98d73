// Game controllers in real races, read through SDL's controller layer from a virtual
// controller (what a stick, a trigger and a button mean is in test_padmapping): its buttons standing for
// the keys, a drive held on the controller and the keyboard at once, a controller plugged
// in and pulled out mid-race, and a lap of every track driven by the controller alone.
#include "autopilot.h"
#include "race.h"
#include "virtualpad.h"

#include "controls/padmapping.h"
#include "controls/keyboardtilt.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cmath>

namespace {

float speedKmh(const Race &race)
{
    return float(GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour());
}

} // namespace

class GamepadTest : public QObject
{
    Q_OBJECT

private slots:
    void raceLeavesCtrlCToTheGame();
    void mappingFileReachesTheControllerLayer();
    void controllerButtonsStandForTheirKeys_data();
    void controllerButtonsStandForTheirKeys();
    void driveHeldOnTwoDevices();
    void startPausesAndGoesOnAndEastLeavesAPausedRace();
    void controllerPluggedInAndPulledOutMidRace();
    void leftTriggerReversesAndEastLeavesTheRace();
    void controllerWithoutAccelerometerSteersByItsStick();
    void controllerLapsEachTrack_data() { addTracksToLap(); }
    void controllerLapsEachTrack();
};

// SDL's controller layer would, unasked, catch SIGINT and SIGTERM for a quit event the game
// never reads, and Ctrl+C in the terminal would no longer stop it. This runs before any
// virtual controller starts SDL in this program.
void GamepadTest::raceLeavesCtrlCToTheGame()
{
    // As in the game, where nothing has caught them; the test framework's own handlers
    // come back afterwards.
    struct sigaction interrupt {}, terminate {}, plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGINT, &plain, &interrupt);
    sigaction(SIGTERM, &plain, &terminate);
    bool interruptKept = false, terminateKept = false;
    {
        Race race(1);
        if (race.start()) {
            race.run(0.2);
            struct sigaction now {};
            sigaction(SIGINT, nullptr, &now);
            interruptKept = now.sa_handler == SIG_DFL;
            sigaction(SIGTERM, nullptr, &now);
            terminateKept = now.sa_handler == SIG_DFL;
        }
    }
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGTERM, &terminate, nullptr);
    QVERIFY(interruptKept);
    QVERIFY(terminateKept);
}

// The mapping file the player names is read by the game and handed to SDL: a controller it
// describes is known while the race runs. A file that is not a regular one is passed over.
void GamepadTest::mappingFileReachesTheControllerLayer()
{
    const char guidText[] = "03000000aaaa0000bbbb000000000000";
    QTemporaryDir scratch;
    const QString mappings = scratch.filePath("gamecontrollerdb.txt");
    QFile file(mappings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("# a controller of the player's own\n") + guidText
               + ",Tarvola Test Pad,a:b0,b:b1,x:b2,y:b3,start:b6,leftx:a0,platform:Linux,\n");
    file.close();
    auto known = [&guidText] {
        char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guidText));
        const bool found = mapping && QByteArray(mapping).contains("Tarvola Test Pad");
        SDL_free(mapping);
        return found;
    };
    qputenv("SDL_GAMECONTROLLERCONFIG_FILE", QFile::encodeName(mappings));
    bool withFile = false, withFolder = false;
    {
        Race race(1);
        if (race.start()) {
            race.run(0.1);
            withFile = known();
        }
    }
    qputenv("SDL_GAMECONTROLLERCONFIG_FILE", QFile::encodeName(scratch.path()));
    {
        Race race(1);
        if (race.start()) {
            race.run(0.1);
            withFolder = !known();
        }
    }
    qunsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    QVERIFY(withFile);
    QVERIFY(withFolder);
}

void GamepadTest::controllerButtonsStandForTheirKeys_data()
{
    QTest::addColumn<int>("button");  // a button, or -1 - a trigger axis
    QTest::addColumn<int>("control");

    QTest::newRow("right trigger: w") << -1 - int(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) << int(Control::Forward);
    QTest::newRow("south button: w") << int(SDL_CONTROLLER_BUTTON_A) << int(Control::Forward);
    QTest::newRow("left trigger: Down") << -1 - int(SDL_CONTROLLER_AXIS_TRIGGERLEFT) << int(Control::Back);
    QTest::newRow("west button: Down") << int(SDL_CONTROLLER_BUTTON_X) << int(Control::Back);
    QTest::newRow("north button: r") << int(SDL_CONTROLLER_BUTTON_Y) << int(Control::Reset);
    QTest::newRow("east button: Escape") << int(SDL_CONTROLLER_BUTTON_B) << int(Control::Leave);
    QTest::newRow("Start: Space") << int(SDL_CONTROLLER_BUTTON_START) << int(Control::Pause);
}

// Held over many ticks, a button holds its key's control and nothing else, and acts once;
// let go, it holds nothing. The stick alone holds nothing.
void GamepadTest::controllerButtonsStandForTheirKeys()
{
    QFETCH(int, button);
    QFETCH(int, control);
    const Control standsFor = Control(control);

    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    Race race(1);
    QVERIFY(race.start());
    const RaceControls &controls = GameViewProbe::controls(race.view);
    auto padHolds = [&controls] {
        ControlSet held;
        for (int c = 0; c < controlCount; ++c)
            held.set(size_t(c), controls.heldBy(ControlSource::Pad, Control(c)));
        return held;
    };
    race.run(0.5);
    pad.setStick(-30000);
    race.run(0.5);
    QVERIFY(padHolds().none());
    // Far from the start, for the reset to bring back.
    const btVector3 start = race.position();
    btTransform away = race.chassis()->getCenterOfMassTransform();
    away.setOrigin(start + btVector3(30, 0, 30));
    race.chassis()->setCenterOfMassTransform(away);
    race.chassis()->getMotionState()->setWorldTransform(away);

    auto hold = [&](bool held) {
        if (button >= 0)
            pad.setButton(SDL_GameControllerButton(button), held);
        else
            pad.setTrigger(SDL_GameControllerAxis(-1 - button), held ? 32767 : 0);
    };
    hold(true);
    race.run(1.0);
    if (standsFor == Control::Leave) {
        QTRY_VERIFY(race.window.isNull());
        return;
    }
    ControlSet expected;
    expected.set(controlBit(standsFor));
    QCOMPARE(padHolds(), expected);
    const float fromStart = (race.position() - start).length();
    QVERIFY2((fromStart < 5) == (standsFor == Control::Reset), qPrintable(QString::number(fromStart)));
    QCOMPARE(GameViewProbe::forwardHeld(race.view), standsFor == Control::Forward);
    hold(false);
    race.run(1.0);
    QVERIFY(padHolds().none());
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
}

// The trigger let go while "w" is held on the keyboard, and "w" let go while the trigger is
// held: the truck drives on until the last of them is let go.
void GamepadTest::driveHeldOnTwoDevices()
{
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    Race race(1);
    QVERIFY(race.start());
    race.run(0.5);
    race.press(Qt::Key_W, "w");
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    race.run(1.0);
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    race.run(1.0 / 60);
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    const float before = speedKmh(race);
    race.run(1.0);
    QVERIFY2(speedKmh(race) > before + 5, qPrintable(QString("%1 then %2").arg(before).arg(speedKmh(race))));

    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    race.run(1.0 / 60);
    race.release(Qt::Key_W, "w");
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    const float held = speedKmh(race);
    race.run(1.0);
    QVERIFY2(speedKmh(race) > held + 3, qPrintable(QString("%1 then %2").arg(held).arg(speedKmh(race))));
    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    race.run(1.0 / 60);
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
}

// The left trigger stands for Down, which reverses a truck that has stopped, and the east
// button for Escape, which ends the race as its Close button does.
void GamepadTest::leftTriggerReversesAndEastLeavesTheRace()
{
    Race race(1);
    QVERIFY(race.start());
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    race.run(2.0);
    const btVector3 stood = race.position();
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    race.run(3.0);
    QVERIFY2(speedKmh(race) < -5, qPrintable(QString::number(speedKmh(race))));
    const float moved = (race.position() - stood).length();
    QVERIFY2(moved > 5, qPrintable(QString::number(moved)));
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    race.run(0.5);

    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    race.run(1.0 / 60);
    QTRY_VERIFY(race.window.isNull());
    qInfo("backwards %.2f units in 3 s", moved);
}

// Start pauses the race and, pressed again, goes on, from where the truck stood; a paused race
// reads the controller by itself, without a tick; the east button leaves a paused race.
void GamepadTest::startPausesAndGoesOnAndEastLeavesAPausedRace()
{
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    Race race(1);
    QVERIFY(race.start());
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    race.run(1.0);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    race.run(1.0 / 60);
    QVERIFY(GameViewProbe::paused(race.view));
    const btVector3 stood = race.position();
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    race.run(1.0);
    QVERIFY(GameViewProbe::paused(race.view));
    QCOMPARE(race.position(), stood);

    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    QTRY_VERIFY(!GameViewProbe::paused(race.view));
    QCOMPARE(race.position(), stood);
    race.run(0.5);
    QVERIFY(race.position() != stood);

    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    race.run(1.0 / 60);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    race.run(1.0 / 60);
    QVERIFY(GameViewProbe::paused(race.view));
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    QTRY_VERIFY(race.window.isNull());
}

void GamepadTest::controllerPluggedInAndPulledOutMidRace()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(1.0);
    QVERIFY(!GameViewProbe::forwardHeld(race.view));

    // Plugged in after the start, it is noticed within a quarter of a second: the right
    // trigger drives and the stick steers.
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    race.run(0.27);
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    race.run(1.0 / 60);
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    race.run(3.0);
    QVERIFY2(speedKmh(race) > 15, qPrintable(QString::number(speedKmh(race))));
    pad.setStick(-32767);
    race.run(0.5);
    const float full = fullStickTilt(speedKmh(race));
    QVERIFY2(GameViewProbe::accelX(race.view) > 0.9f * full, qPrintable(QString::number(GameViewProbe::accelX(race.view))));
    QVERIFY(GameViewProbe::steering(race.view) < 0);
    // Right on the keyboard against the stick to the left: the keys' fuller tilt at speed
    // outweighs the stick's by the difference alone.
    race.press(Qt::Key_Right, QString());
    race.run(0.5);
    const float keysOver = fullKeyboardTilt(speedKmh(race)) - fullStickTilt(speedKmh(race));
    QVERIFY(std::fabs(GameViewProbe::accelX(race.view) + keysOver) < 0.05f * full);
    race.release(Qt::Key_Right, QString());
    pad.setStick(0);
    race.run(0.5);

    // Pulled out with the trigger held: the truck no longer drives and rolls to a stop.
    race.run(0.5);
    const float atUnplug = speedKmh(race);
    pad.unplug();
    race.run(1.0 / 60);
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    race.run(3.0);
    QVERIFY2(speedKmh(race) < atUnplug - 5, qPrintable(QString("%1 then %2").arg(atUnplug).arg(speedKmh(race))));

    // And plugged in again, it drives again.
    QVERIFY2(pad.plugIn(), SDL_GetError());
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    race.run(0.27);
    QVERIFY(GameViewProbe::forwardHeld(race.view));
}

// SDL's virtual controllers carry no motion sensors (SDL 2 gives them none): such a
// controller leaves the keys steering, and its stick leans as the keys' pretend handset does.
// Where SDL reports an accelerometer, the controller's tilt steers instead.
void GamepadTest::controllerWithoutAccelerometerSteersByItsStick()
{
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad.joystick))
            index = i;
    SDL_GameController *asSdlSeesIt = SDL_GameControllerOpen(index);
    QVERIFY(asSdlSeesIt);
    const bool accelerometer = SDL_GameControllerHasSensor(asSdlSeesIt, SDL_SENSOR_ACCEL);
    SDL_GameControllerClose(asSdlSeesIt);
    qInfo("SDL reports %s on its virtual controller", accelerometer ? "an accelerometer" : "no accelerometer");

    Race race(1);
    QVERIFY(race.start());
    race.run(0.5);
    QCOMPARE(GameViewProbe::padTiltSteers(race.view), accelerometer);
    if (accelerometer)
        return;
    QVERIFY(GameViewProbe::keyboardSteering(race.view));
    pad.setStick(32767);
    race.run(0.5);
    QVERIFY2(std::fabs(GameViewProbe::accelX(race.view) + fullStickTilt(speedKmh(race))) < 5,
             qPrintable(QString::number(GameViewProbe::accelX(race.view))));
    pad.setStick(0);
    race.run(0.5);
    QVERIFY2(std::fabs(GameViewProbe::accelX(race.view)) < 5, qPrintable(QString::number(GameViewProbe::accelX(race.view))));
    QVERIFY(GameViewProbe::keyboardSteering(race.view));
}

// The road follower's decisions as a player's thumbs would give them: the stick pushed
// towards the road ahead, fully for a road 8 degrees or more off the nose, and the right
// trigger pulled up to the cruising speed.
void GamepadTest::controllerLapsEachTrack()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    QVERIFY(GameViewProbe::keyboardSteering(race.view));
    VirtualPad pad;
    QVERIFY2(pad.plugIn(), SDL_GetError());
    Autopilot pilot(race, track, QString());
    pilot.hands = [&pad](float side, bool forward) {
        const float share = qBound(-1.0f, side * 7.0f, 1.0f);
        // Past the dead zone at once, as a thumb pushes the stick.
        const float deflection = share == 0 ? 0.0f : std::copysign(0.125f + 0.875f * std::fabs(share), share);
        pad.setStick(qRound(deflection * 32767));
        pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, forward ? 32767 : 0);
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
    qInfo("track %d by the controller: a lap in %.3f s; %s", track, pilot.laps[0].bestLapMs / 1000.0,
          qPrintable(pilot.figures()));
    QVERIFY2(pilot.road.progress > 0.9 && pilot.road.progress < 1.1, qPrintable(pilot.figures()));
}

QTEST_MAIN(GamepadTest)
#include "test_gamepad.moc"
