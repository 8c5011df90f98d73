// The menu screens driven by a game controller alone, SDL's virtual one, in real windows: the
// whole game from the menu to a race and back to Exit Game, the focus ring as it is drawn,
// a held arrow on a slider, and when the menus read the controllers at all. The rules of
// the presses and repeats are in test_padnavigation.
#include "gameviewprobe.h"
#include "virtualpad.h"

#include "race/glwidget.h"
#include "ui/carsettingswidget.h"
#include "ui/focusframe.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"
#include "ui/padnavigator.h"
#include "windows/stackedwindow.h"
#include "world/carsettings.h"
#include "world/trackinfo.h"

#include <QMainWindow>
#include <QPointer>
#include <QtTest>

namespace {

template <typename T>
T *shownChild(QWidget *parent)
{
    for (T *child : parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return child;
    return nullptr;
}

} // namespace

class PadMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeGameByTheControllerAlone();
    void focusRingStandsOutAndLeavesTheRestAlone();
    void heldArrowMovesASliderFasterAndStopsWhenLetGo();
    void readsOnlyWhileAMenuScreenIsInFront();

private:
    PadNavigator *navigator() const { return menu ? PadNavigator::of(menu) : nullptr; }
    // The menus have read the controllers twice more (so they have seen what the pad holds
    // now), or have stopped reading them for a race.
    bool seen();
    void tap(SDL_GameControllerButton button);
    void stickTap(int x, int y);
    // Arrows pressed until `target` has the focus, each moving it to the next widget of
    // `order` (the previous for Up), round the end; a screen without a focused widget starts
    // at its first (its last).
    void walkTo(QWidget *screen, const QList<QWidget *> &order, QWidget *target, SDL_GameControllerButton arrow);

    VirtualPad pad;
    QPointer<mainWidget> menu;
};

void PadMenusTest::initTestCase()
{
    QVERIFY(pad.plugIn());
}

void PadMenusTest::init()
{
    menu = new mainWidget(nullptr);
    showStackedWindow(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTRY_VERIFY(navigator() && navigator()->readEvery() == PadNavigator::readEveryWithPad);
}

void PadMenusTest::cleanup()
{
    delete menu.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (!pad.joystick)
        QVERIFY(pad.plugIn());
}

bool PadMenusTest::seen()
{
    QPointer<PadNavigator> reader = navigator();
    if (!reader)
        return true;
    const long long from = reader->reads();
    return QTest::qWaitFor([&reader, from] { return !reader || reader->readEvery() == 0 || reader->reads() >= from + 2; });
}

void PadMenusTest::tap(SDL_GameControllerButton button)
{
    pad.setButton(button, true);
    QVERIFY(seen());
    pad.setButton(button, false);
    QVERIFY(seen());
}

void PadMenusTest::stickTap(int x, int y)
{
    pad.setStick(x);
    pad.setStickY(y);
    QVERIFY(seen());
    pad.setStick(0);
    pad.setStickY(0);
    QVERIFY(seen());
}

void PadMenusTest::walkTo(QWidget *screen, const QList<QWidget *> &order, QWidget *target,
                          SDL_GameControllerButton arrow)
{
    const bool forward = arrow == SDL_CONTROLLER_BUTTON_DPAD_DOWN || arrow == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    for (int press = 0; press <= order.size(); ++press) {
        const int at = order.indexOf(screen->focusWidget());
        if (at >= 0 && order[at] == target)
            return;
        const int n = int(order.size());
        const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
        tap(arrow);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(screen->focusWidget() == order[next],
                 qPrintable(QStringLiteral("%1 focused, not %2")
                                .arg(screen->focusWidget() ? screen->focusWidget()->objectName() : QStringLiteral("nothing"),
                                     order[next]->objectName())));
    }
    QFAIL(qPrintable(target->objectName() + QStringLiteral(" never focused")));
}

// Menu, Audio off, Track 2, a slider moved, Apply, a race paused with Start and left with
// east, Back to Menu,
// Help, Close, Exit Game: no key, no click, only the controller.
void PadMenusTest::wholeGameByTheControllerAlone()
{
    const QList<QWidget *> menuOrder{menu->lbutton1, menu->lbutton2, menu->lbutton3, menu->audioCheck,
                                     menu->musicCheck, menu->helpButton, menu->quitButton};
    walkTo(menu, menuOrder, menu->audioCheck, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(menu->audioCheck->checkState(), Qt::Checked);
    tap(SDL_CONTROLLER_BUTTON_A);
    QCOMPARE(menu->audioCheck->checkState(), Qt::Unchecked);
    QVERIFY(!menu->audioEnabled);
    // Up on the stick, twice, back to Track 2.
    stickTap(0, -32768);
    QCOMPARE(menu->focusWidget(), menu->lbutton3);
    stickTap(0, -30000);
    QCOMPARE(menu->focusWidget(), menu->lbutton2);
    // East on the menu leaves it be.
    tap(SDL_CONTROLLER_BUTTON_B);
    QVERIFY(menu && menu->isVisible());
    QVERIFY(!shownChild<carSettingsWidget>(menu));

    tap(SDL_CONTROLLER_BUTTON_A);
    QPointer<carSettingsWidget> settings = shownChild<carSettingsWidget>(menu);
    QVERIFY(settings);
    QCOMPARE(settings->trackInfo->objPath, QStringLiteral(":/textures/kentta2.obj"));
    QVERIFY(QTest::qWaitForWindowExposed(settings));

    const QList<QWidget *> settingsOrder{
        settings->sEngine,     settings->sBreak,      settings->sMassPos,    settings->sRollInf,
        settings->sSusStiffF,  settings->sSusDampF,   settings->sSusLengthF, settings->sSusCompF,
        settings->sMass,       settings->sFrictionF,  settings->sFrictionR,  settings->sSusStiffR,
        settings->sSusDampR,   settings->sSusLengthR, settings->sSusCompR,   settings->backButton,
        settings->defaultsButton, settings->applyButton};
    walkTo(settings, settingsOrder, settings->sBreak, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QVERIFY(!QTest::currentTestFailed());
    // Breaking power's default, 200, and one step either way: its single step of 1.
    QCOMPARE(settings->sBreak->value(), 200);
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    QCOMPARE(settings->sBreak->value(), 201);
    stickTap(32767, 0);
    QCOMPARE(settings->sBreak->value(), 202);
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    QCOMPARE(settings->sBreak->value(), 201);
    QCOMPARE(settings->focusWidget(), settings->sBreak);

    // Up past the first slider comes round to Apply.
    walkTo(settings, settingsOrder, settings->applyButton, SDL_CONTROLLER_BUTTON_DPAD_UP);
    QVERIFY(!QTest::currentTestFailed());
    tap(SDL_CONTROLLER_BUTTON_A);
    QPointer<QMainWindow> race = shownChild<QMainWindow>(settings);
    QVERIFY(race);
    GLWidget *view = qobject_cast<GLWidget *>(race->centralWidget());
    QVERIFY(view);
    QCOMPARE(GameViewProbe::carSettings(view)->brakePower, 201.0f);
    QCOMPARE(GameViewProbe::trackInfo(view)->objPath, QStringLiteral(":/textures/kentta2.obj"));
    QVERIFY(!GameViewProbe::audioEnabled(view));
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::hasWorld(view) && GameViewProbe::frameCount(view) > 2; }));

    // The race reads the controller itself; the menus leave it alone meanwhile.
    QCOMPARE(navigator()->readEvery(), 0);
    const long long readsBefore = navigator()->reads();
    QTest::qWait(500);
    QCOMPARE(navigator()->reads(), readsBefore);

    // Start pauses the race, and east leaves it.
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    QTRY_VERIFY_WITH_TIMEOUT(GameViewProbe::paused(view), 20000);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    QTest::qWait(300);
    QVERIFY(race && GameViewProbe::paused(view));
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    QTRY_VERIFY_WITH_TIMEOUT(race.isNull(), 20000);
    QVERIFY(settings && settings->isVisible());
    QTRY_COMPARE(navigator()->readEvery(), int(PadNavigator::readEveryWithPad));
    // The east button still held from the race goes back nowhere until it is let go.
    QTest::qWait(300);
    QVERIFY(settings && settings->isVisible());
    pad.setButton(SDL_CONTROLLER_BUTTON_B, false);
    QVERIFY(seen());
    QCOMPARE(settings->sBreak->value(), 201);

    tap(SDL_CONTROLLER_BUTTON_B);
    QTRY_VERIFY(settings.isNull());
    QVERIFY(menu->isVisible());

    // The menu's focus is where it was left.
    walkTo(menu, menuOrder, menu->helpButton, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QVERIFY(!QTest::currentTestFailed());
    tap(SDL_CONTROLLER_BUTTON_A);
    QPointer<helpWidget> help = shownChild<helpWidget>(menu);
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    tap(SDL_CONTROLLER_BUTTON_B);
    QTRY_VERIFY(help.isNull() || !help->isVisible());
    QVERIFY(menu->isVisible());

    walkTo(menu, menuOrder, menu->quitButton, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QVERIFY(!QTest::currentTestFailed());
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    QTRY_VERIFY(menu.isNull());
    pad.setButton(SDL_CONTROLLER_BUTTON_A, false);
    QVERIFY(!theMainWidget);
}

// The ring: a bright band around the focused widget, from 3 pixels outside it to 1 inside,
// with dark edges, and nothing else of the screen changed. It shows only once the controller
// has moved: a screen focused by other means looks as it did.
void PadMenusTest::focusRingStandsOutAndLeavesTheRestAlone()
{
    menu->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu));
    menu->lbutton2->setFocus();
    QTRY_VERIFY(menu->lbutton2->hasFocus());
    QVERIFY(!FocusFrame::of(menu, false));
    const QImage before = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);

    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QCOMPARE(menu->focusWidget(), menu->lbutton3);
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    QCOMPARE(menu->focusWidget(), menu->lbutton2);
    QVERIFY(menu->lbutton2->hasFocus());
    FocusFrame *frame = FocusFrame::of(menu, false);
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->ringed(), menu->lbutton2);
    QTest::qWait(50);
    const QImage after = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(after.size(), before.size());
    const qreal scale = after.devicePixelRatio();

    const QRect button(menu->lbutton2->mapTo(menu, QPoint(0, 0)), menu->lbutton2->size());
    const QRect outer = button.adjusted(-4, -4, 4, 4);
    const QRect inner = button.adjusted(2, 2, -2, -2);
    int changedOutside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // The pixel's middle, in the design's pixels.
            const QPointF logical((x + 0.5) / scale, (y + 0.5) / scale);
            const bool inRing = QRectF(outer).contains(logical) && !QRectF(inner).contains(logical);
            if (!inRing && after.pixel(x, y) != before.pixel(x, y))
                ++changedOutside;
        }
    QCOMPARE(changedOutside, 0);

    // Half way through the band, on each side, bright yellow; the edges near black.
    const QPoint band[] = {QPoint(button.center().x(), button.top() - 1), QPoint(button.center().x(), button.bottom()),
                           QPoint(button.left() - 1, button.center().y()), QPoint(button.right(), button.center().y())};
    for (const QPoint &point : band) {
        const QColor seen(after.pixel(int(point.x() * scale), int(point.y() * scale)));
        QVERIFY2(seen.red() >= 240 && seen.green() >= 190 && seen.green() <= 225 && seen.blue() <= 30,
                 qPrintable(seen.name()));
    }
    const QColor edge(after.pixel(int((button.left() - 4) * scale), int(button.center().y() * scale)));
    QVERIFY2(qMax(edge.red(), qMax(edge.green(), edge.blue())) <= 80, qPrintable(edge.name()));
}

// Right on Mass: a single step for a tap; held, more, and growing; none once let go.
void PadMenusTest::heldArrowMovesASliderFasterAndStopsWhenLetGo()
{
    menu->lbutton1->setFocus();
    tap(SDL_CONTROLLER_BUTTON_A);
    QPointer<carSettingsWidget> settings = shownChild<carSettingsWidget>(menu);
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    settings->sMass->setFocus();
    QCOMPARE(settings->sMass->value(), 900);

    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    QCOMPARE(settings->sMass->value(), 901);
    // Held: the press and nine repeats of one, then steps of ten.
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    QTRY_VERIFY_WITH_TIMEOUT(settings->sMass->value() >= 911 + 20, 10000);
    QCOMPARE((settings->sMass->value() - 911) % 10, 0);
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    QVERIFY(seen());
    const int letGo = settings->sMass->value();
    QTest::qWait(600);
    QCOMPARE(settings->sMass->value(), letGo);
    // Left then takes single steps again.
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    QCOMPARE(settings->sMass->value(), letGo - 1);
}

// A controller plugged in is read fifty times a second; without one the menus only look
// for one, three times a second, and find it when it comes. While a race is in front, and
// while the menu is hidden, they read nothing.
void PadMenusTest::readsOnlyWhileAMenuScreenIsInFront()
{
    PadNavigator *reader = navigator();
    QCOMPARE(reader->readEvery(), int(PadNavigator::readEveryWithPad));
    pad.unplug();
    QTRY_COMPARE(reader->readEvery(), int(PadNavigator::readEveryWithout));
    QVERIFY(pad.plugIn());
    QTRY_COMPARE(reader->readEvery(), int(PadNavigator::readEveryWithPad));

    menu->hide();
    QTRY_COMPARE(reader->readEvery(), 0);
    long long reads = reader->reads();
    QTest::qWait(300);
    QCOMPARE(reader->reads(), reads);
    showStackedWindow(menu);
    QTRY_COMPARE(reader->readEvery(), int(PadNavigator::readEveryWithPad));

    // A race opened by a click: the menus stop reading at once, and take up again when the
    // race has gone, with a controller plugged in meanwhile.
    menu->lbutton1->click();
    carSettingsWidget *settings = shownChild<carSettingsWidget>(menu);
    QVERIFY(settings);
    pad.unplug();
    settings->applyButton->click();
    QPointer<QMainWindow> race = shownChild<QMainWindow>(settings);
    QVERIFY(race);
    QTRY_COMPARE(reader->readEvery(), 0);
    reads = reader->reads();
    QVERIFY(pad.plugIn());
    QTest::qWait(300);
    QCOMPARE(reader->reads(), reads);
    race->close();
    QTRY_VERIFY(race.isNull());
    QTRY_COMPARE(reader->readEvery(), int(PadNavigator::readEveryWithPad));
    // And it is the controller plugged in during the race that moves the focus.
    settings->activateWindow();
    settings->sEngine->setFocus();
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QCOMPARE(settings->focusWidget(), settings->sBreak);
}

QTEST_MAIN(PadMenusTest)
#include "test_padmenus.moc"
