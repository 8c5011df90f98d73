// The race's touch screen without a race: which touches it takes, what they ask of the race,
// and from when its controls are shown.
#include "race/racetouch.h"
#include "overlay/touchlayout.h"

#include <QTouchEvent>
#include <QtTest>

#include <vector>

Q_DECLARE_METATYPE(std::vector<TouchAction>)

namespace {

const QSizeF handset(800, 480);

// One finger's touch, as the device's driver reports it.
QTouchEvent touchOf(QTouchDevice *device, Qt::TouchPointState state, QPointF at)
{
    QTouchEvent::TouchPoint point(0);
    point.setState(state);
    point.setPos(at);
    const QEvent::Type type = state == Qt::TouchPointPressed    ? QEvent::TouchBegin
                              : state == Qt::TouchPointReleased ? QEvent::TouchEnd
                                                                : QEvent::TouchUpdate;
    return QTouchEvent(type, device, Qt::NoModifier, state, {point});
}

} // namespace

class RaceTouchTest : public QObject
{
    Q_OBJECT

private slots:
    void aTouchpadsTouchesAreNotTheRaces();
    void aFingerDownAndUp_data();
    void aFingerDownAndUp();
    void cancelLetsGoOfWhatTheFingersHold();
};

// A touchpad's fingers move the pointer: nothing is taken and the controls stay hidden.
void RaceTouchTest::aTouchpadsTouchesAreNotTheRaces()
{
    QTouchDevice *pad = QTest::createTouchDevice(QTouchDevice::TouchPad);
    RaceTouch touch;
    const QPointF drive = touchLayout(handset, true).drive.center();
    QVERIFY(!touch.take(touchOf(pad, Qt::TouchPointPressed, drive), handset, true, QRect()));
    QVERIFY(touch.actions().empty());
    QVERIFY(!touch.controlsShown());
}

void RaceTouchTest::aFingerDownAndUp_data()
{
    QTest::addColumn<bool>("keysSteer");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QRect>("closeArea");
    QTest::addColumn<std::vector<TouchAction>>("onDown");
    QTest::addColumn<std::vector<TouchAction>>("onUp");
    const TouchLayout keys = touchLayout(handset, true);
    const TouchLayout tilt = touchLayout(handset, false);
    const QPointF sky(handset.width() / 2, handset.height() / 6);
    using A = TouchAction;

    QTest::newRow("drive pedal") << true << keys.drive.center() << QRect() << std::vector<A>{{A::Press, Control::Forward}}
                                 << std::vector<A>{{A::Release, Control::Forward}};
    QTest::newRow("steering zone") << true << keys.steerLeft.center() << QRect()
                                   << std::vector<A>{{A::Press, Control::SteerLeft}}
                                   << std::vector<A>{{A::Release, Control::SteerLeft}};
    // Where the sensor steers there is no zone: the touch is elsewhere, and shows "Close".
    QTest::newRow("no zone where the sensor steers") << false << keys.steerLeft.center() << QRect()
                                                     << std::vector<A>{{A::ToggleClose}} << std::vector<A>{};
    QTest::newRow("sky") << true << sky << QRect() << std::vector<A>{{A::ToggleClose}} << std::vector<A>{};
    QTest::newRow("Close") << true << sky << QRect(sky.toPoint() - QPoint(40, 15), QSize(80, 30))
                           << std::vector<A>{} << std::vector<A>{{A::PressClose}};
    // "Close" shown over a control is pressed, not the control.
    QTest::newRow("Close over the drive pedal") << false << tilt.drive.center()
                                                << tilt.drive.toAlignedRect() << std::vector<A>{}
                                                << std::vector<A>{{A::PressClose}};
}

void RaceTouchTest::aFingerDownAndUp()
{
    QFETCH(bool, keysSteer);
    QFETCH(QPointF, at);
    QFETCH(QRect, closeArea);
    QFETCH(std::vector<TouchAction>, onDown);
    QFETCH(std::vector<TouchAction>, onUp);
    QTouchDevice *screen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    RaceTouch touch;
    QVERIFY(!touch.controlsShown());
    QVERIFY(touch.take(touchOf(screen, Qt::TouchPointPressed, at), handset, keysSteer, closeArea));
    QVERIFY(touch.actions() == onDown);
    // The first touch of a touch screen shows the controls, wherever it lands.
    QVERIFY(touch.controlsShown());
    QVERIFY(touch.take(touchOf(screen, Qt::TouchPointReleased, at), handset, keysSteer, closeArea));
    QVERIFY(touch.actions() == onUp);
    QVERIFY(touch.controlsShown());
}

// The system took the touch away: the held pedal is let go, and a finger lifted after it asks
// nothing more.
void RaceTouchTest::cancelLetsGoOfWhatTheFingersHold()
{
    QTouchDevice *screen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    RaceTouch touch;
    const QPointF drive = touchLayout(handset, true).drive.center();
    QVERIFY(touch.take(touchOf(screen, Qt::TouchPointPressed, drive), handset, true, QRect()));
    touch.cancel();
    QVERIFY((touch.actions() == std::vector<TouchAction>{{TouchAction::Release, Control::Forward}}));
    QVERIFY(touch.take(touchOf(screen, Qt::TouchPointReleased, drive), handset, true, QRect()));
    QVERIFY(touch.actions().empty());
}

QTEST_MAIN(RaceTouchTest)
#include "test_racetouch.moc"
