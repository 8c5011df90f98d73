// The desktop's keys, pressed on the X display as a player's keyboard presses them: Escape
// and Return on the menu screens and in a race, and Up, Down and "u" at the wheel.
#include "race.h"
#include "xkeyboard.h"

#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"

#include <QMainWindow>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Deletions after close() wait for the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <typename T>
T *shownChild(QWidget *parent)
{
    for (T *child : parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The screen in front, with the display's keyboard focus, as after the player's click on it.
bool inFront(XKeyboard &keys, QWidget *screen)
{
    if (!QTest::qWaitForWindowExposed(screen))
        return false;
    keys.focus(screen->winId());
    return QTest::qWaitFor([screen] { return screen->isActiveWindow(); });
}

btVector3 nose(const btTransform &place) { return place.getBasis().getColumn(2); }
btVector3 roof(const btTransform &place) { return place.getBasis().getColumn(1); }

double headingDegrees(const btTransform &place)
{
    const btVector3 n = nose(place);
    return std::atan2(double(n.x()), double(n.z())) * 180.0 / M_PI;
}

// The chassis put somewhere at rest, as a crash might leave it.
void putChassis(btRigidBody *chassis, const btTransform &place)
{
    chassis->setCenterOfMassTransform(place);
    chassis->setInterpolationWorldTransform(place);
    chassis->getMotionState()->setWorldTransform(place);
    chassis->setLinearVelocity(btVector3(0, 0, 0));
    chassis->setAngularVelocity(btVector3(0, 0, 0));
}

} // namespace

class DesktopKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void escapeClosesTheRaceAndReturnsToSettings();
    void escapeLeavesSettingsAndHelp();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void upDrivesAsW();
    void downBrakesThenReverses();
    void uRightsATippedTruck_data();
    void uRightsATippedTruck();

private:
    QPointer<mainWidget> menu;
    XKeyboard *keys = nullptr;
};

void DesktopKeysTest::initTestCase()
{
    keys = new XKeyboard;
    QVERIFY2(keys->available(), "the X display offers no XTEST");
}

void DesktopKeysTest::init()
{
    menu = new mainWidget(nullptr);
    menu->audioCheck->setCheckState(Qt::Unchecked);
    menu->showFullScreen();
    QVERIFY(inFront(*keys, menu));
}

void DesktopKeysTest::cleanup()
{
    delete keys;
    keys = new XKeyboard;
    delete menu.data();
    settle();
}

// Escape in a running race is its Close button: the race's window goes, and the settings
// screen with its sliders takes the keys again.
void DesktopKeysTest::escapeClosesTheRaceAndReturnsToSettings()
{
    menu->lbutton1->click();
    carSettingsWidget *settings = shownChild<carSettingsWidget>(menu);
    QVERIFY(settings);
    settings->sMass->setValue(1234);
    settings->applyButton->click();
    QPointer<QMainWindow> race = shownChild<QMainWindow>(settings);
    QVERIFY(race);
    QVERIFY(inFront(*keys, race));
    GLWidget *view = qobject_cast<GLWidget *>(race->centralWidget());
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::hasWorld(view); }));
    QTest::qWait(300);

    keys->tap("Escape");
    QTRY_VERIFY(race.isNull());
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->sMass->value(), 1234);

    // The next race answers Escape as the first did.
    settings->applyButton->click();
    race = shownChild<QMainWindow>(settings);
    QVERIFY(race);
    QVERIFY(inFront(*keys, race));
    keys->tap("Escape");
    QTRY_VERIFY(race.isNull());
    QVERIFY(settings->isVisible());
}

// Escape on the settings screen is "Back to Menu", even with a slider focused; on Help it
// is "Close".
void DesktopKeysTest::escapeLeavesSettingsAndHelp()
{
    menu->lbutton2->click();
    QPointer<carSettingsWidget> settings = shownChild<carSettingsWidget>(menu);
    QVERIFY(settings);
    QVERIFY(inFront(*keys, settings));
    settings->sEngine->setFocus();
    keys->tap("Escape");
    QTRY_VERIFY(settings.isNull());
    QVERIFY(menu->isVisible());

    menu->helpButton->click();
    QPointer<helpWidget> help = shownChild<helpWidget>(menu);
    QVERIFY(help);
    QVERIFY(inFront(*keys, help));
    help->textBrowser->setFocus();
    keys->tap("Escape");
    QTRY_VERIFY(help.isNull() || !help->isVisible());
    QVERIFY(menu->isVisible());

    // Escape on the menu itself leaves the game running.
    QVERIFY(inFront(*keys, menu));
    keys->tap("Escape");
    QTest::qWait(200);
    QVERIFY(menu && menu->isVisible());
}

void DesktopKeysTest::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("Return") << QByteArray("Return");
    QTest::newRow("keypad Enter") << QByteArray("KP_Enter");
}

// Return presses the focused button as Space does: a track button opens its settings
// screen, "Defaults" there puts the sliders back, and a focused box is ticked off. A focused
// slider lets it pass.
void DesktopKeysTest::returnPressesTheFocusedButton()
{
    QFETCH(QByteArray, key);

    menu->lbutton3->setFocus();
    keys->tap(key);
    QTRY_VERIFY(shownChild<carSettingsWidget>(menu));
    carSettingsWidget *settings = shownChild<carSettingsWidget>(menu);
    const std::unique_ptr<TrackInfo> third(createTrackInfo(3));
    QCOMPARE(settings->trackInfo->startPosition, third->startPosition);

    QVERIFY(inFront(*keys, settings));
    settings->sEngine->setValue(9000);
    settings->sEngine->setFocus();
    keys->tap(key);
    QTest::qWait(100);
    QCOMPARE(settings->sEngine->value(), 9000);
    QVERIFY(!shownChild<QMainWindow>(settings));
    settings->defaultsButton->setFocus();
    keys->tap(key);
    QTRY_COMPARE(settings->sEngine->value(), 2000);

    const QPointer<carSettingsWidget> leaving = settings;
    settings->backButton->setFocus();
    keys->tap(key);
    QTRY_VERIFY(leaving.isNull());

    QVERIFY(inFront(*keys, menu));
    QCOMPARE(menu->musicCheck->checkState(), Qt::Checked);
    menu->musicCheck->setFocus();
    keys->tap(key);
    QTRY_COMPARE(menu->musicCheck->checkState(), Qt::Unchecked);
}

// Up held for three seconds takes the truck exactly as far as "w" held as long.
void DesktopKeysTest::upDrivesAsW()
{
    auto driven = [this](const QByteArray &key) {
        Race race(1);
        if (!race.start() || !inFront(*keys, race.window))
            return -1.0f;
        race.run(3);
        const btTransform rested = race.place(race.chassis());
        keys->press(key);
        if (!QTest::qWaitFor([&race] { return GameViewProbe::forwardHeld(race.view); }))
            return -2.0f;
        race.run(3);
        keys->release(key);
        if (!QTest::qWaitFor([&race] { return !GameViewProbe::forwardHeld(race.view); }))
            return -3.0f;
        return (race.position() - rested.getOrigin()).dot(nose(rested));
    };
    const float byW = driven("w");
    const float byUp = driven("Up");
    qInfo("3 s held: w %.2f units forward, Up %.2f units", double(byW), double(byUp));
    QVERIFY2(byW >= 10.0f, qPrintable(QString::number(byW)));
    QVERIFY2(std::fabs(byUp - byW) <= 0.01f * byW, qPrintable(QString::number(byUp)));
}

// Down while the truck rolls forward is a brake: it stops sooner than coasting. Held on
// after the stop it drives the truck backwards; let go, the truck coasts and slows.
void DesktopKeysTest::downBrakesThenReverses()
{
    // Seconds from letting go of "w" after two seconds of it until the truck stands (below
    // 1 km/h), with Down pressed or with nothing.
    auto stoppingTime = [this](bool down, Race &race) {
        race.run(3);
        race.press(Qt::Key_W, "w");
        race.run(2);
        race.release(Qt::Key_W, "w");
        if (down) {
            keys->press("Down");
            if (!QTest::qWaitFor([&race] { return GameViewProbe::backHeld(race.view); }))
                return -1.0;
        }
        double seconds = 0;
        while (GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour() >= 1.0 && seconds < 60) {
            race.run(1.0 / 60);
            seconds += 1.0 / 60;
        }
        return seconds;
    };

    Race coasting(1);
    QVERIFY(coasting.start());
    const double coasted = stoppingTime(false, coasting);

    Race race(1);
    QVERIFY(race.start());
    QVERIFY(inFront(*keys, race.window));
    const double braked = stoppingTime(true, race);
    const btTransform stopped = race.place(race.chassis());
    race.run(3);
    const float backwards = (stopped.getOrigin() - race.position()).dot(nose(stopped));
    const double reverseKmh = -GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour();
    keys->release("Down");
    QVERIFY(QTest::qWaitFor([&race] { return !GameViewProbe::backHeld(race.view); }));
    race.run(1);
    const double coastKmh = -GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour();

    qInfo("stop from 2 s of w: coasting %.2f s, Down %.2f s", coasted, braked);
    qInfo("Down held 3 s after the stop: %.2f units backwards, %.1f km/h backwards", double(backwards), reverseKmh);
    qInfo("let go: %.1f km/h backwards a second later", coastKmh);
    QVERIFY2(braked > 0 && braked < 0.5 * coasted, qPrintable(QString::number(braked)));
    QVERIFY2(backwards >= 5.0f, qPrintable(QString::number(backwards)));
    QVERIFY2(coastKmh > 0 && coastKmh < reverseKmh - 1, qPrintable(QString::number(coastKmh)));
}

void DesktopKeysTest::uRightsATippedTruck_data()
{
    QTest::addColumn<float>("rollDegrees");
    QTest::addColumn<float>("drop");
    QTest::addColumn<double>("lyingSeconds");
    QTest::addColumn<float>("roofUp");

    // With its box a whole unit above the centre of mass, as "Defaults" tunes it, a truck on
    // its side on level ground rolls back onto its wheels within a second or two; "u" comes
    // while it still lies there. On its roof it stays, dropped clear of the road.
    QTest::newRow("on its side") << 90.0f << 0.0f << 0.1 << 0.0f;
    QTest::newRow("on its roof") << 180.0f << 2.5f << 3.0 << -1.0f;
}

// A truck left lying by a crash: "u" stands it back on its wheels where it lay, heading as
// it did, and the lap runs on with its checkpoint passed. It drives away on "w".
void DesktopKeysTest::uRightsATippedTruck()
{
    QFETCH(float, rollDegrees);
    QFETCH(float, drop);
    QFETCH(double, lyingSeconds);
    QFETCH(float, roofUp);

    Race race(1);
    QVERIFY(race.start());
    QVERIFY(inFront(*keys, race.window));
    race.run(3);

    // Rolled over about its nose and dropped from a little height, as a crash leaves it.
    const btTransform upright = race.place(race.chassis());
    const btQuaternion roll(nose(upright), float(double(rollDegrees) * M_PI / 180.0));
    putChassis(race.chassis(), btTransform(roll * upright.getRotation(), upright.getOrigin() + btVector3(0, drop, 0)));
    race.run(lyingSeconds);
    const btTransform lying = race.place(race.chassis());
    QVERIFY2(std::fabs(roof(lying).y() - roofUp) < 0.3f, qPrintable(QString::number(roof(lying).y())));

    // The lap as it stands: its checkpoint passed, its clock running. "u" leaves both.
    GameViewProbe::passGates(race.view);
    const int lapBefore = GameViewProbe::lapElapsedMs(race.view);
    const std::optional<int> bestBefore = GameViewProbe::bestLapMs(race.view);
    keys->tap("u");
    QVERIFY(QTest::qWaitFor([&race] { return roof(race.place(race.chassis())).y() > 0.999f; }));
    QVERIFY(GameViewProbe::lapGatesVisited(race.view));
    QCOMPARE(GameViewProbe::lapElapsedMs(race.view), lapBefore);
    QCOMPARE(GameViewProbe::bestLapMs(race.view), bestBefore);
    QCOMPARE(race.chassis()->getLinearVelocity().length(), 0.0f);
    QCOMPARE(race.chassis()->getAngularVelocity().length(), 0.0f);
    const float lifted = race.position().y() - lying.getOrigin().y();
    race.run(3);

    // At rest on its wheels, as it stood before the crash, where it lay and heading as it did.
    const btTransform righted = race.place(race.chassis());
    const btVector3 moved = righted.getOrigin() - lying.getOrigin();
    const double turned = std::remainder(headingDegrees(righted) - headingDegrees(lying), 360.0);
    const float aboveUpright = righted.getOrigin().y() - upright.getOrigin().y();
    qInfo("lying: roof %.3f up; u lifts it %.2f; 3 s later: roof %.4f up, %.2f units across, %.3f above its height "
          "before the crash, heading %.2f degrees off, %.3f units/s",
          double(roof(lying).y()), double(lifted), double(roof(righted).y()), std::hypot(double(moved.x()), double(moved.z())),
          double(aboveUpright), turned, double(race.chassis()->getLinearVelocity().length()));
    QVERIFY2(roof(righted).y() > 0.98f, qPrintable(QString::number(roof(righted).y())));
    QVERIFY2(std::fabs(aboveUpright) < 0.1f, qPrintable(QString::number(aboveUpright)));
    QVERIFY2(std::hypot(moved.x(), moved.z()) < 1.0f, qPrintable(QString::number(moved.length())));
    QVERIFY2(std::fabs(turned) < 3.0, qPrintable(QString::number(turned)));
    QVERIFY(race.chassis()->getLinearVelocity().length() < 0.5f);

    race.press(Qt::Key_W, "w");
    race.run(3);
    const float driven = (race.position() - righted.getOrigin()).dot(nose(righted));
    qInfo("w for 3 s after righting: %.2f units forward", double(driven));
    QVERIFY2(driven >= 10.0f, qPrintable(QString::number(driven)));
}

QTEST_MAIN(DesktopKeysTest)
#include "test_desktopkeys.moc"
