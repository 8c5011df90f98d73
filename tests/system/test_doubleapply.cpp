// Apply pressed twice in quick succession, on the X display as a touch screen's bounce or a
// double tap presses it: one race opens, every time, also while the game is too busy to
// read the first press before the second comes.
#include "xkeyboard.h"
#include "xmouse.h"

#include "gameviewprobe.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QtTest>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QList<QMainWindow *> races(carSettingsWidget *settings)
{
    return settings->findChildren<QMainWindow *>(QString(), Qt::FindDirectChildrenOnly);
}

// The screen in front, with the display's keyboard focus, as after the player's click on it.
bool inFront(XKeyboard &keys, QWidget *screen)
{
    if (!QTest::qWaitForWindowExposed(screen))
        return false;
    keys.focus(screen->winId());
    return QTest::qWaitFor([screen] { return screen->isActiveWindow(); });
}

} // namespace

class DoubleApplyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void doublePressOpensOneRace_data();
    void doublePressOpensOneRace();

private:
    XKeyboard keys;
    XMouse pointer;
};

void DoubleApplyTest::initTestCase()
{
    QVERIFY2(keys.available() && pointer.available(), "the X display offers no XTEST");
}

void DoubleApplyTest::doublePressOpensOneRace_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("busyMs");
    QTest::newRow("1 ms apart") << 1 << 0;
    QTest::newRow("1 ms apart, the game busy") << 1 << 60;
    QTest::newRow("40 ms apart, the game busy") << 40 << 150;
}

// Five rounds of a double press and Escape. While the game is busy both presses wait in
// its queue and reach the settings screen one after the other; otherwise the second may
// find the race's window over Apply already, where it is a touch on the race.
void DoubleApplyTest::doublePressOpensOneRace()
{
    QFETCH(int, gapMs);
    QFETCH(int, busyMs);

    QPointer<mainWidget> menu = new mainWidget(nullptr);
    menu->audioCheck->setCheckState(Qt::Unchecked);
    menu->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    menu->lbutton1->click();
    carSettingsWidget *settings = menu->findChild<carSettingsWidget *>();
    QVERIFY(settings);

    for (int round = 0; round < 5; ++round) {
        const QString where = QStringLiteral("round %1").arg(round);
        QVERIFY2(inFront(keys, settings), qPrintable(where));
        QVERIFY2(races(settings).isEmpty(), qPrintable(where));
        pointer.clickTwice(settings->applyButton->mapToGlobal(settings->applyButton->rect().center()), gapMs);
        if (busyMs)
            QThread::msleep(static_cast<unsigned long>(busyMs));

        QVERIFY2(QTest::qWaitFor([settings] { return !races(settings).isEmpty(); }), qPrintable(where));
        QPointer<QMainWindow> race = races(settings).first();
        GLWidget *view = qobject_cast<GLWidget *>(race->centralWidget());
        QVERIFY2(view && QTest::qWaitFor([view] { return GameViewProbe::ticking(view); }), qPrintable(where));
        // Whatever the second press was going to open would be there by now.
        QTest::qWait(200);
        QCOMPARE(races(settings).size(), 1);

        QVERIFY2(inFront(keys, race), qPrintable(where));
        keys.tap("Escape");
        QVERIFY2(QTest::qWaitFor([&race] { return race.isNull(); }), qPrintable(where));
        settle();
    }

    delete menu.data();
    settle();
}

QTEST_MAIN(DoubleApplyTest)
#include "test_doubleapply.moc"
