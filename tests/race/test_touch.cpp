// Real races under a player's fingers, touched through Qt's test touch screen: the drive
// pedal drives, the brake pedal reverses at a stop, a steering zone with the drive turns as
// the arrow key does, sliding off the pedal lets go, a cancelled touch lets go of everything,
// a tap elsewhere shows and hides "Close" and a tap on it ends the race, a mouse click keeps
// the handset's way, the pause button pauses and a tap on the pause screen goes on, and a lap of every track is driven by touch alone.
#include "autopilot.h"

#include "overlay/pausescreen.h"
#include "overlay/touchlayout.h"

#include <QTouchEvent>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

QTouchDevice *touchScreen()
{
    static QTouchDevice *device = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    return device;
}

// The player's fingers on a race's view, each by its number: every touch sent names all the
// fingers that are down, as a touch screen's driver reports them.
struct Fingers
{
    explicit Fingers(GLWidget *view) : view(view) {}

    void press(int finger, QPointF at) { send(finger, at, Qt::TouchPointPressed); }
    void move(int finger, QPointF at) { send(finger, at, Qt::TouchPointMoved); }
    void release(int finger) { send(finger, down.at(finger), Qt::TouchPointReleased); }
    void tap(QPointF at)
    {
        press(9, at);
        release(9);
    }

    void send(int finger, QPointF at, Qt::TouchPointState state)
    {
        QTest::QTouchEventSequence sequence = QTest::touchEvent(view, touchScreen());
        for (const auto &[other, place] : down)
            if (other != finger)
                sequence.stationary(other);
        const QPoint point = at.toPoint();
        if (state == Qt::TouchPointPressed)
            sequence.press(finger, point, view);
        else if (state == Qt::TouchPointMoved)
            sequence.move(finger, point, view);
        else
            sequence.release(finger, point, view);
        sequence.commit();
        if (state == Qt::TouchPointReleased)
            down.erase(finger);
        else
            down[finger] = at;
    }

    GLWidget *view;
    std::map<int, QPointF> down;
};

TouchLayout layoutOf(GLWidget *view)
{
    return touchLayout(view->size(), GameViewProbe::keyboardSteering(view));
}

btVector3 nose(const btTransform &place) { return place.getBasis().getColumn(2); }

double headingDegrees(const btTransform &place)
{
    const btVector3 n = nose(place);
    return std::atan2(double(n.x()), double(n.z())) * 180.0 / M_PI;
}

// How far the truck has come along the heading it had at `start`.
double along(const btTransform &start, const btVector3 &now)
{
    return double((now - start.getOrigin()).dot(nose(start)));
}

} // namespace

class TouchTest : public QObject
{
    Q_OBJECT

private slots:
    void pedalHeldThreeSecondsFromAStop_data();
    void pedalHeldThreeSecondsFromAStop();
    void driveAndASteeringZoneTurnAsTheArrowKeys_data();
    void driveAndASteeringZoneTurnAsTheArrowKeys();
    void slidingOffThePedalStopsTheDrive();
    void noSteeringZonesWhereTheSensorSteers();
    void cancelledTouchLetsGoOfEverything();
    void tapsElsewhereToggleCloseAndCloseEndsTheRace();
    void controlsAreDrawnFromTheFirstTouchOn();
    void mouseClickKeepsTheHandsetsWay();
    void pauseButtonPausesAndATouchOnThePauseScreenGoesOn();
    void lapOfEachTrackByTouchAlone_data() { addTracksToLap(); }
    void lapOfEachTrackByTouchAlone();
};

void TouchTest::pedalHeldThreeSecondsFromAStop_data()
{
    QTest::addColumn<bool>("drive");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    QTest::newRow("the drive pedal: at least 10 units forward") << true << 10.0 << 1e9;
    QTest::newRow("the brake pedal: backwards") << false << -1e9 << -1.0;
}

void TouchTest::pedalHeldThreeSecondsFromAStop()
{
    QFETCH(bool, drive);
    QFETCH(double, least);
    QFETCH(double, most);
    Race race(1);
    QVERIFY(race.start());
    race.run(1);
    const btTransform start = race.place(race.chassis());
    Fingers fingers(race.view);
    const TouchLayout layout = layoutOf(race.view);
    fingers.press(0, (drive ? layout.drive : layout.brake).center());
    const auto held = [&] { return drive ? GameViewProbe::forwardHeld(race.view) : GameViewProbe::backHeld(race.view); };
    QVERIFY(held());
    race.run(3);
    const double gone = along(start, race.position());
    qInfo("%s pedal held 3 s from a stop: %.1f units along the heading", drive ? "drive" : "brake", gone);
    QVERIFY2(gone >= least && gone <= most, qPrintable(QString::number(gone)));
    fingers.release(0);
    QVERIFY(!held());
}

void TouchTest::driveAndASteeringZoneTurnAsTheArrowKeys_data()
{
    QTest::addColumn<bool>("left");
    QTest::newRow("left") << true;
    QTest::newRow("right") << false;
}

// Two fingers, the drive pedal and a zone, against "w" and the arrow key in a race of its
// own: the same controls through the same unit, so the same drive to the step.
void TouchTest::driveAndASteeringZoneTurnAsTheArrowKeys()
{
    QFETCH(bool, left);
    Race touched(1), keyed(1);
    GameViewProbe::raceUnfocused(touched.view);
    GameViewProbe::raceUnfocused(keyed.view);
    QVERIFY(touched.start());
    QVERIFY(keyed.start());
    QVERIFY(GameViewProbe::keyboardSteering(touched.view));
    touched.run(1);
    keyed.run(1);
    const double before = headingDegrees(touched.place(touched.chassis()));

    Fingers fingers(touched.view);
    const TouchLayout layout = layoutOf(touched.view);
    fingers.press(0, layout.drive.center());
    fingers.press(1, (left ? layout.steerLeft : layout.steerRight).center());
    keyed.press(Qt::Key_W, QStringLiteral("w"));
    keyed.press(left ? Qt::Key_Left : Qt::Key_Right, QString());
    touched.run(3);
    keyed.run(3);

    const double turned = headingDegrees(touched.place(touched.chassis())) - before;
    const double byKeys = headingDegrees(keyed.place(keyed.chassis())) - before;
    qInfo("drive pedal and the %s zone 3 s: heading %+.1f degrees (the keys: %+.1f)", left ? "left" : "right", turned, byKeys);
    QVERIFY(std::fabs(turned) > 10);
    QVERIFY(std::fabs(turned - byKeys) < 0.01);
    QVERIFY((touched.position() - keyed.position()).length() < 0.01f);
}

void TouchTest::slidingOffThePedalStopsTheDrive()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(1);
    Fingers fingers(race.view);
    const QRectF drive = layoutOf(race.view).drive;
    fingers.press(0, drive.center());
    race.run(2);
    // Within the pedal it holds on; past its edge it lets go.
    fingers.move(0, drive.topLeft() + QPointF(4, 4));
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    fingers.move(0, drive.topLeft() - QPointF(30, 30));
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    QVERIFY(!GameViewProbe::controls(race.view).heldBy(ControlSource::Touch, Control::Forward));
    const double fast = GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour();
    race.run(2);
    const double later = GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour();
    qInfo("slid off the drive pedal at %.1f km/h: %.1f km/h 2 s later", fast, later);
    QVERIFY(later < fast);
    fingers.release(0);
    QVERIFY(!GameViewProbe::closeShown(race.view));
}

// A phone's accelerometer steers: the pedals alone, and a touch where the zones would be is a
// touch elsewhere.
void TouchTest::noSteeringZonesWhereTheSensorSteers()
{
    QTemporaryDir folder;
    const QString sensor = folder.filePath(QStringLiteral("coord"));
    writeSensorLine(sensor, "0 -980 0\n");
    Race race(1, appliedDefaults(), sensor);
    QVERIFY(race.start());
    QVERIFY(!GameViewProbe::keyboardSteering(race.view));
    const TouchLayout layout = layoutOf(race.view);
    QVERIFY(layout.steerLeft.isEmpty() && layout.steerRight.isEmpty());
    Fingers fingers(race.view);
    fingers.press(0, layout.drive.center());
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    fingers.press(1, touchLayout(race.view->size(), true).steerLeft.center());
    QVERIFY(!GameViewProbe::controls(race.view).heldBy(ControlSource::Touch, Control::SteerLeft));
    QVERIFY(GameViewProbe::closeShown(race.view));
    fingers.release(1);
    fingers.release(0);
}

void TouchTest::cancelledTouchLetsGoOfEverything()
{
    Race race(1);
    QVERIFY(race.start());
    Fingers fingers(race.view);
    const TouchLayout layout = layoutOf(race.view);
    fingers.press(0, layout.drive.center());
    fingers.press(1, layout.steerLeft.center());
    // The keyboard's "w" is its own: it stays held.
    race.press(Qt::Key_Up, QString());
    QVERIFY(GameViewProbe::controls(race.view).heldBy(ControlSource::Touch, Control::SteerLeft));
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen());
    QCoreApplication::sendEvent(race.view, &cancel);
    const RaceControls &controls = GameViewProbe::controls(race.view);
    for (Control control : {Control::Forward, Control::Back, Control::SteerLeft, Control::SteerRight})
        QVERIFY(!controls.heldBy(ControlSource::Touch, control));
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    race.release(Qt::Key_Up, QString());
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    // A new touch after it is taken afresh.
    fingers.down.clear();
    fingers.press(0, layout.drive.center());
    QVERIFY(GameViewProbe::forwardHeld(race.view));
    fingers.release(0);
}

void TouchTest::tapsElsewhereToggleCloseAndCloseEndsTheRace()
{
    Race race(1);
    QVERIFY(race.start());
    Fingers fingers(race.view);
    const QPointF sky(race.view->width() / 2, race.view->height() / 6);
    fingers.tap(sky);
    QVERIFY(GameViewProbe::closeShown(race.view));
    QVERIFY(GameViewProbe::closeButton(race.view)->isVisible());
    fingers.tap(sky);
    QVERIFY(!GameViewProbe::closeShown(race.view));
    QVERIFY(!GameViewProbe::closeButton(race.view)->isVisible());
    // A tap on a control leaves Close as it is.
    fingers.tap(layoutOf(race.view).brake.center());
    QVERIFY(!GameViewProbe::closeShown(race.view));

    fingers.tap(sky);
    QPushButton *close = GameViewProbe::closeButton(race.view);
    QVERIFY(close->isVisible());
    // It covers none of the controls, so each stays within reach while it is shown.
    for (const PlacedControl &placed : placedControls(layoutOf(race.view)))
        QVERIFY(!placed.place.intersects(QRectF(close->geometry())));
    // With a thumb on the drive pedal, as a player leaves mid-drive.
    fingers.press(0, layoutOf(race.view).drive.center());
    fingers.tap(QRectF(close->geometry()).center());
    QTRY_VERIFY(race.window.isNull());
}

void TouchTest::controlsAreDrawnFromTheFirstTouchOn()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(1);
    GameViewProbe::holdPose(race.view);
    QVERIFY(!GameViewProbe::touchControlsShown(race.view));
    race.view->repaint();
    const QImage before = race.view->grabFrameBuffer();

    Fingers fingers(race.view);
    fingers.press(0, layoutOf(race.view).drive.center());
    QVERIFY(GameViewProbe::touchControlsShown(race.view));
    fingers.release(0);
    GameViewProbe::holdPose(race.view);
    race.view->repaint();
    const QImage after = race.view->grabFrameBuffer();

    // Each control lighter than the race under it, and the race still seen through it; the
    // lap texts untouched.
    const auto lightness = [](const QImage &image, const QRectF &area) {
        double sum = 0;
        int n = 0;
        const QRect box = area.toRect().adjusted(8, 8, -8, -8);
        for (int y = box.top(); y <= box.bottom(); y += 2)
            for (int x = box.left(); x <= box.right(); x += 2, ++n)
                sum += QColor(image.pixel(x, y)).lightness();
        return sum / n;
    };
    for (const PlacedControl &placed : placedControls(layoutOf(race.view))) {
        const double under = lightness(before, placed.place), over = lightness(after, placed.place);
        qInfo("control %d: lightness %.0f over the race's %.0f", int(placed.control), over, under);
        QVERIFY(over > under + 15);
        QVERIFY2(over < 235, "the race does not show through");
    }
    const QRect texts(0, race.view->height() - 60, 300, 60);
    QCOMPARE(after.copy(texts), before.copy(texts));
}

void TouchTest::mouseClickKeepsTheHandsetsWay()
{
    Race race(1);
    QVERIFY(race.start());
    const QPoint drive = layoutOf(race.view).drive.center().toPoint();
    QTest::mouseClick(race.handle(), Qt::LeftButton, Qt::NoModifier, race.inWindow(race.view, drive));
    QVERIFY(GameViewProbe::closeShown(race.view));
    QVERIFY(!GameViewProbe::touchControlsShown(race.view));
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    race.run(1);
    QVERIFY(!GameViewProbe::forwardHeld(race.view));
    QTest::mouseClick(race.handle(), Qt::LeftButton, Qt::NoModifier, race.inWindow(race.view, drive));
    QVERIFY(!GameViewProbe::closeShown(race.view));
    QVERIFY(!GameViewProbe::touchControlsShown(race.view));
}

// The pause button in the top left corner pauses the race: the truck driven by the pedal
// stands, a tap on a pedal outside the pause screen neither goes on nor moves it, a tap on
// the pause screen goes on; paused again, "Close" still ends the race.
void TouchTest::pauseButtonPausesAndATouchOnThePauseScreenGoesOn()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(1);
    Fingers fingers(race.view);
    const TouchLayout layout = layoutOf(race.view);
    fingers.press(0, layout.drive.center());
    race.run(1);
    fingers.tap(layout.pause.center());
    QVERIFY(GameViewProbe::paused(race.view));
    fingers.release(0);
    const btVector3 stood = race.position();
    fingers.tap(layout.brake.center());
    race.run(1);
    QVERIFY(GameViewProbe::paused(race.view));
    QCOMPARE(race.position(), stood);

    const QRectF screen = pausePanel(QSizeF(race.view->size()));
    fingers.tap(screen.center());
    QVERIFY(!GameViewProbe::paused(race.view));
    race.run(0.5);
    QVERIFY(race.position() != stood);

    fingers.tap(layout.pause.center());
    QVERIFY(GameViewProbe::paused(race.view));
    // A tap beside the pause screen, under the pause button, shows Close, which lies over the
    // screen, and a tap on it leaves.
    fingers.tap(QPointF(layout.pause.center().x(), (layout.pause.bottom() + layout.brake.top()) / 2));
    QPushButton *close = GameViewProbe::closeButton(race.view);
    QVERIFY(close->isVisible());
    fingers.tap(QRectF(close->geometry()).center());
    QTRY_VERIFY(race.window.isNull());
}

// The road follower's decisions as two thumbs give them: the right one on the drive pedal up
// to a cruising speed, the left one on the steering zone towards the road ahead while it
// lies more than a few degrees off the nose, rolling from zone to zone as the road turns,
// and lifted while the road lies straight ahead.
void TouchTest::lapOfEachTrackByTouchAlone()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    QVERIFY(GameViewProbe::keyboardSteering(race.view));
    Fingers fingers(race.view);
    const TouchLayout layout = layoutOf(race.view);
    Autopilot pilot(race, track, QString(), 45);
    // The thumbs need no picture: a frame a second keeps the controls drawn over the race.
    pilot.framesEvery = 60;
    int steeringSide = 0;
    pilot.hands = [&](float side, bool forward) {
        const bool driving = fingers.down.count(0) > 0;
        if (forward && !driving)
            fingers.press(0, layout.drive.center());
        if (!forward && driving)
            fingers.release(0);
        const int want = side > 0.05f ? 1 : side < -0.05f ? -1 : 0;
        if (want == steeringSide)
            return;
        const QPointF zone = (want > 0 ? layout.steerRight : layout.steerLeft).center();
        if (want == 0)
            fingers.release(1);
        else if (steeringSide == 0)
            fingers.press(1, zone);
        else
            fingers.move(1, zone);
        steeringSide = want;
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 200), qPrintable(pilot.figures()));
    qInfo("track %d by touch: a lap in %.3f s; %s", track, pilot.laps[0].bestLapMs / 1000.0, qPrintable(pilot.figures()));
    QVERIFY2(pilot.road.progress > 0.9 && pilot.road.progress < 1.1, qPrintable(pilot.figures()));
}

QTEST_MAIN(TouchTest)
#include "test_touch.moc"
