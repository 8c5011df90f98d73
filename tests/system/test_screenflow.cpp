// How the screens open over one another and close again, and what they hand on.
#include "resident.h"
#include "world/carsettings.h"
#include "windows/stackedwindow.h"
#include "world/laptiming.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "gameviewprobe.h"
#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"
#include "ui/menupicture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtTest>

#include <algorithm>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator's count of the heap in use (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

bool sameTuning(const CarSettings &a, const CarSettings &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameTrack(const TrackInfo &a, const TrackInfo &b)
{
    return a.objPath == b.objPath && a.pngPath == b.pngPath && a.startPosition == b.startPosition
        && a.startHeading == b.startHeading && a.checkpoint == b.checkpoint && a.gateRadius == b.gateRadius;
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A check box spans the menu's width, but only its mark and label take a click.
void clickMark(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

// Deletions after close() wait for the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool isStackedFullScreenWindow(QWidget *screen)
{
    return screen->isWindow() && screen->isVisible() && screen->isFullScreen()
        && screen->property("stackedWindow").toBool();
}

template <typename T>
QList<T *> directChildren(QWidget *parent)
{
    return parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
}

// The middle of a slider's handle where it stands now, in the slider's coordinates.
QPoint handleCenter(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Help screens that still exist as windows, shown or hidden.
int helpWindowsAlive()
{
    int alive = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        alive += qobject_cast<helpWidget *>(window) != nullptr;
    return alive;
}

// One press of Help and one of Close, as the player makes them: the help screen is up and
// drawn before Close is pressed.
bool helpRound(mainWidget *menu)
{
    click(menu->helpButton);
    helpWidget *help = nullptr;
    for (helpWidget *candidate : directChildren<helpWidget>(menu))
        if (candidate->isVisible())
            help = candidate;
    if (!help || !QTest::qWaitForWindowExposed(help))
        return false;
    QCoreApplication::processEvents();
    const QPointer<helpWidget> closing = help;
    click(help->closeButton);
    settle();
    return closing.isNull() || !closing->isVisible();
}

// What the process keeps of its memory. Under AddressSanitizer freed blocks wait in its
// quarantine, and the resident size grows by them however much is given back, so there it is
// the heap in use as the sanitizer's allocator counts it.
long keptKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return residentKiB();
#endif
}

} // namespace

class ScreenFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuFillsTheScreen();
    void menuButtonsShowThePictureThrough();
    void trackButtonOpensItsSettingsScreen_data();
    void trackButtonOpensItsSettingsScreen();
    void backToMenuDestroysTheScreenAndChoosingAgainMakesANewOne();
    void applyOpensAGameThatBorrowsTheRecords();
    void closingTheGameKeepsTheSlidersAndApplyStartsAnother();
    void aClosedRaceOutlivesTheRecordsItWasGiven();
    void aRaceLeftShowsItsLapsUntilTheNextRaceStarts();
    void defaultsRestoresEverySlider();
    void audioBoxReachesOnlyLaterScreens();
    void helpOpensAFreshScreenEachTimeAndCloseLetsItGo();
    void manyHelpRoundsLeaveNoScreenBehind();
    void everySettingsLabelShowsInFull();
    void aMovingSliderShowsItsValue();
    void aSliderHeldWhileItsScreenBecomesActiveKeepsItsValueShown();
    void exitGameEndsWithHiddenScreensAround();

private:
    QPointer<mainWidget> menu;
};

void ScreenFlowTest::init()
{
    menu = new mainWidget(nullptr);
    showStackedWindow(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
}

void ScreenFlowTest::cleanup()
{
    delete menu.data();
    settle();
}

void ScreenFlowTest::menuFillsTheScreen()
{
    QVERIFY(isStackedFullScreenWindow(menu));
    QVERIFY(menu->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!menu->parentWidget());
    QCOMPARE(menu->geometry(), menu->screen()->geometry());
    QCOMPARE(theMainWidget, menu.data());
    QVERIFY(menu->audioEnabled);
    QCOMPARE(menu->audioCheck->checkState(), Qt::Checked);
    QCOMPARE(menu->musicCheck->checkState(), Qt::Checked);
}

// Each button is a 20 % white panel over the menu's picture, which lies across the whole
// menu in its own proportions (one to one on the handset's 800 x 480, with the sky's and the
// road's colours above and below it on a taller screen): a point of the panel away from its
// label is the picture's point under it, or the band's colour, lightened by a fifth.
void ScreenFlowTest::menuButtonsShowThePictureThrough()
{
    const QImage picture = QImage(QStringLiteral(":/textures/menuback.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(800, 480));
    const QRectF place = menuPicturePlace(picture.size(), menu->size());
    QCOMPARE(place.width(), double(menu->width()));
    QCOMPARE(place.height() / place.width(), 480.0 / 800.0);
    const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QPushButton *button : {menu->lbutton1, menu->lbutton2, menu->lbutton3, menu->helpButton, menu->quitButton}) {
        const QPoint point = button->mapTo(menu, QPoint(button->width() / 8, button->height() / 2));
        const QColor under = point.y() < place.top()     ? pictureEdgeColour(picture, true)
                             : point.y() >= place.bottom() ? pictureEdgeColour(picture, false)
                             : QColor(picture.pixel(int((point.x() - place.left()) * picture.width() / place.width()),
                                                    int((point.y() - place.top()) * picture.height() / place.height())));
        const QColor seen(shown.pixel(point));
        const int expected[3] = {under.red(), under.green(), under.blue()};
        const int got[3] = {seen.red(), seen.green(), seen.blue()};
        for (int c = 0; c < 3; ++c) {
            const int lightened = expected[c] + (255 - expected[c]) * 51 / 255;
            QVERIFY2(qAbs(got[c] - lightened) <= 3,
                     qPrintable(QStringLiteral("%1: %2 over %3").arg(button->text(), seen.name(), under.name())));
        }
    }
}


void ScreenFlowTest::trackButtonOpensItsSettingsScreen_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("objPath");
    QTest::addColumn<float>("gateRadius");
    QTest::newRow("Track 1") << 1 << ":/textures/kentta.obj" << 13.0f;
    QTest::newRow("Track 2") << 2 << ":/textures/kentta2.obj" << 30.0f;
    QTest::newRow("Track 3") << 3 << ":/textures/kentta3.obj" << 20.0f;
}

void ScreenFlowTest::trackButtonOpensItsSettingsScreen()
{
    QFETCH(int, number);
    QFETCH(QString, objPath);
    QFETCH(float, gateRadius);

    QPushButton *buttons[] = {menu->lbutton1, menu->lbutton2, menu->lbutton3};
    click(buttons[number - 1]);

    const QList<carSettingsWidget *> screens = directChildren<carSettingsWidget>(menu);
    QCOMPARE(screens.size(), 1);
    carSettingsWidget *settings = screens.first();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QVERIFY(isStackedFullScreenWindow(settings));
    QCOMPARE(settings->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(!settings->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(settings->trackInfo);
    QCOMPARE(settings->trackInfo->objPath, objPath);
    QCOMPARE(settings->trackInfo->gateRadius, gateRadius);
    QVERIFY(settings->audioEnabled);
    QVERIFY(settings->carSettings);
    QCOMPARE(settings->sMass->value(), 900);
    QCOMPARE(settings->sSusDampR->value(), 2);
}

void ScreenFlowTest::backToMenuDestroysTheScreenAndChoosingAgainMakesANewOne()
{
    click(menu->lbutton2);
    QPointer<carSettingsWidget> first = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(first);
    first->sEngine->setValue(9000);

    click(first->backButton);
    settle();
    QVERIFY(first.isNull());
    QVERIFY(menu->isVisible());

    click(menu->lbutton2);
    const QList<carSettingsWidget *> screens = directChildren<carSettingsWidget>(menu);
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.first()->sEngine->value(), 2000);
    QCOMPARE(screens.first()->trackInfo->startPosition, btVector3(-110, -2, 80));
}

void ScreenFlowTest::applyOpensAGameThatBorrowsTheRecords()
{
    click(menu->lbutton3);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings);
    settings->sEngine->setValue(5000);
    click(settings->applyButton);

    const QList<QMainWindow *> windows = directChildren<QMainWindow>(settings);
    QCOMPARE(windows.size(), 1);
    QMainWindow *window = windows.first();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(isStackedFullScreenWindow(window));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));

    GLWidget *view = qobject_cast<GLWidget *>(window->centralWidget());
    QVERIFY(view);
    QVERIFY(view->property("stackedWindow").toBool());
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    // The race's own copies: the screen may let go of its records while a closed race
    // still waits to be deleted.
    QVERIFY(GameViewProbe::carSettings(view) != settings->carSettings);
    QVERIFY(sameTuning(*GameViewProbe::carSettings(view), *settings->carSettings));
    QVERIFY(GameViewProbe::trackInfo(view) != settings->trackInfo);
    QVERIFY(sameTrack(*GameViewProbe::trackInfo(view), *settings->trackInfo));
    QVERIFY(GameViewProbe::audioEnabled(view));
    // The button keeps the toolkit's font; only the race's texts are drawn larger.
    const QFont buttonFont = GameViewProbe::closeButton(view)->font();
    const QFont toolkitFont = QApplication::font(GameViewProbe::closeButton(view));
    QCOMPARE(buttonFont.family(), toolkitFont.family());
    QCOMPARE(buttonFont.pointSizeF(), toolkitFont.pointSizeF());
    QCOMPARE(buttonFont.pixelSize(), toolkitFont.pixelSize());
    QCOMPARE(settings->carSettings->enginePower, 5000.0f);
    QCOMPARE(settings->carSettings->suspensionDampingFront, 2.0f);
}

void ScreenFlowTest::closingTheGameKeepsTheSlidersAndApplyStartsAnother()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings);
    settings->sMass->setValue(1234);
    click(settings->applyButton);
    QPointer<QMainWindow> firstGame = directChildren<QMainWindow>(settings).value(0);
    QVERIFY(firstGame);
    QVERIFY(QTest::qWaitForWindowExposed(firstGame));
    GLWidget *view = qobject_cast<GLWidget *>(firstGame->centralWidget());
    const CarSettings *record = settings->carSettings;
    const TrackInfo *track = settings->trackInfo;

    QPushButton *close = GameViewProbe::closeButton(view);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTRY_VERIFY(close->isVisible());
    click(close);
    settle();
    QTRY_VERIFY(firstGame.isNull());
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->sMass->value(), 1234);

    settings->sRollInf->setValue(3);
    click(settings->applyButton);
    QMainWindow *secondGame = directChildren<QMainWindow>(settings).value(0);
    QVERIFY(secondGame);
    GLWidget *secondView = qobject_cast<GLWidget *>(secondGame->centralWidget());
    QVERIFY(sameTuning(*GameViewProbe::carSettings(secondView), *record));
    QVERIFY(sameTrack(*GameViewProbe::trackInfo(secondView), *track));
    QCOMPARE(settings->carSettings, record);
    QCOMPARE(settings->trackInfo, track);
    QCOMPARE(record->chassisMass, 1234.0f);
    QCOMPARE(record->rollInfluence, 3.0f);
}

// Escape in the race and Escape on the settings screen before the event loop has run: the
// race's window is closed but not yet deleted when Back to Menu deletes the screen's tuning
// record, and the race may tick on before it goes. It reads only its own
// copies (a sanitizer build reports any read of the released records).
void ScreenFlowTest::aClosedRaceOutlivesTheRecordsItWasGiven()
{
    for (int round = 0; round < 3; ++round) {
        click(menu->lbutton1);
        QPointer<carSettingsWidget> settings = directChildren<carSettingsWidget>(menu).value(0);
        QVERIFY(settings);
        click(settings->applyButton);
        QPointer<QMainWindow> window = directChildren<QMainWindow>(settings).value(0);
        QVERIFY(window);
        QPointer<GLWidget> view = qobject_cast<GLWidget *>(window->centralWidget());
        QVERIFY(QTest::qWaitFor([&view] { return view && GameViewProbe::ticking(view); }));

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &escape);
        QCoreApplication::sendEvent(settings, &escape);
        QVERIFY(window && !window->isVisible());
        QVERIFY(settings && !settings->isVisible());
        QVERIFY(!settings->carSettings);
        // A few steps of the world, as the event loop would tick the race next.
        QElapsedTimer ticking;
        ticking.start();
        while (ticking.elapsed() < 60)
            GameViewProbe::tick(view);

        settle();
        QVERIFY(window.isNull());
        QVERIFY(settings.isNull());
        QVERIFY(menu->isVisible());
    }
}

// A race left by Escape with two laps driven: the settings screen says so in a line above its
// buttons, with the best of them, until Apply starts the next race; that one, left without a
// lap, says that too.
void ScreenFlowTest::aRaceLeftShowsItsLapsUntilTheNextRaceStarts()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QLabel *line = settings->findChild<QLabel *>(QStringLiteral("lastRace"));
    QVERIFY(line);
    QVERIFY(!line->isVisible());

    auto race = [settings] {
        click(settings->applyButton);
        QMainWindow *window = directChildren<QMainWindow>(settings).value(0);
        GLWidget *view = window ? qobject_cast<GLWidget *>(window->centralWidget()) : nullptr;
        return QTest::qWaitFor([view] { return view && GameViewProbe::ticking(view); }) ? view : nullptr;
    };
    auto leave = [settings](GLWidget *view) {
        QPointer<QWidget> window = view->window();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &escape);
        return QTest::qWaitFor([&window] { return window.isNull(); });
    };

    GLWidget *view = race();
    QVERIFY(view);
    // Past the count, two laps through the gates where the truck stands, at the start, a
    // moment apart.
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::lapClockRunning(view); }, 15000));
    for (int lap = 0; lap < 2; ++lap) {
        QTest::qWait(150 + 100 * lap);
        GameViewProbe::passGates(view);
        GameViewProbe::runGates(view);
    }
    QCOMPARE(GameViewProbe::lapsCompleted(view), 2);
    const int best = *GameViewProbe::bestLapMs(view);
    QVERIFY(leave(view));
    QVERIFY(line->isVisible());
    const QString twoLaps = line->text();
    QVERIFY2(twoLaps.startsWith(QStringLiteral("Last race: 2 laps, best %1").arg(lapTimeText(best))), qPrintable(twoLaps));
    QVERIFY(line->geometry().bottom() < settings->applyButton->geometry().top());
    QVERIFY(line->width() >= line->sizeHint().width());

    view = race();
    QVERIFY(view);
    QVERIFY(!line->isVisible());
    QVERIFY(leave(view));
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("Last race: no lap completed"));
}

void ScreenFlowTest::defaultsRestoresEverySlider()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings);
    QList<QSlider *> sliders = settings->findChildren<QSlider *>();
    QCOMPARE(sliders.size(), 15);
    for (QSlider *slider : sliders)
        slider->setValue(slider->maximum());
    click(settings->applyButton);
    QCOMPARE(settings->carSettings->chassisMass, 5000.0f);
    delete directChildren<QMainWindow>(settings).value(0);

    click(settings->defaultsButton);
    const int expected[15] = {900, 2000, 200, 1, 0, 1000, 20, 2, 0, 4, 1000, 20, 2, 0, 4};
    QSlider *inOrder[15] = {settings->sMass, settings->sEngine, settings->sBreak, settings->sMassPos,
                            settings->sRollInf, settings->sFrictionF, settings->sSusStiffF, settings->sSusDampF,
                            settings->sSusLengthF, settings->sSusCompF, settings->sFrictionR, settings->sSusStiffR,
                            settings->sSusDampR, settings->sSusLengthR, settings->sSusCompR};
    for (int i = 0; i < 15; ++i)
        QCOMPARE(inOrder[i]->value(), expected[i]);
    // A fresh record with the fractional defaults, until the next Apply stores the sliders.
    QCOMPARE(settings->carSettings->chassisMass, 900.0f);
    QCOMPARE(settings->carSettings->suspensionDampingFront, 2.3f);
}

void ScreenFlowTest::audioBoxReachesOnlyLaterScreens()
{
    click(menu->lbutton1);
    carSettingsWidget *before = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(before);
    before->close();

    menu->activateWindow();
    clickMark(menu->audioCheck);
    QCOMPARE(menu->audioCheck->checkState(), Qt::Unchecked);
    QVERIFY(!menu->audioEnabled);
    QVERIFY(before->audioEnabled);

    click(menu->lbutton2);
    const QList<carSettingsWidget *> screens = directChildren<carSettingsWidget>(menu);
    QCOMPARE(screens.size(), 2);
    carSettingsWidget *after = screens.last();
    QVERIFY(!after->audioEnabled);
    click(after->applyButton);
    GLWidget *view = qobject_cast<GLWidget *>(directChildren<QMainWindow>(after).value(0)->centralWidget());
    QVERIFY(view);
    QVERIFY(!GameViewProbe::audioEnabled(view));

    menu->onAudioStateChanged(Qt::PartiallyChecked);
    QVERIFY(!menu->audioEnabled);
    menu->onAudioStateChanged(Qt::Checked);
    QVERIFY(menu->audioEnabled);
}

void ScreenFlowTest::helpOpensAFreshScreenEachTimeAndCloseLetsItGo()
{
    click(menu->helpButton);
    QList<helpWidget *> helps = directChildren<helpWidget>(menu);
    QCOMPARE(helps.size(), 1);
    QPointer<helpWidget> first = helps.first();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QVERIFY(isStackedFullScreenWindow(first));
    QCOMPARE(first->windowFlags() & Qt::WindowType_Mask, Qt::Window);

    click(first->closeButton);
    settle();
    QVERIFY(first.isNull());
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->musicCheck->checkState(), Qt::Checked);
    QCOMPARE(helpWindowsAlive(), 0);

    // The next press opens a help screen of its own.
    click(menu->helpButton);
    helps = directChildren<helpWidget>(menu);
    QCOMPARE(helps.size(), 1);
    QPointer<helpWidget> second = helps.first();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(isStackedFullScreenWindow(second));
    click(second->closeButton);
    settle();
    QVERIFY(second.isNull());
    QVERIFY(menu->isVisible());
}

// A long session of Help and Close: each closed help screen gives its window back, so the
// process stays the size it had after the first few rounds.
void ScreenFlowTest::manyHelpRoundsLeaveNoScreenBehind()
{
    for (int round = 0; round < 10; ++round)
        QVERIFY2(helpRound(menu), qPrintable(QString::number(round)));
    const long afterTen = keptKiB();
    QVERIFY(afterTen > 0);

    for (int round = 10; round < 200; ++round)
        QVERIFY2(helpRound(menu), qPrintable(QString::number(round)));
    const long afterAll = keptKiB();
    qInfo("kept %ld KiB after 10 Help/Close rounds, %ld KiB after 200", afterTen, afterAll);

    QCOMPARE(helpWindowsAlive(), 0);
    QVERIFY(directChildren<helpWidget>(menu).isEmpty());
    QVERIFY2(afterAll - afterTen <= 5 * 1024,
             qPrintable(QStringLiteral("kept %1 KiB after 10 rounds, %2 KiB after 200").arg(afterTen).arg(afterAll)));
    QVERIFY(menu->isVisible());
}

// On the handset's 800 x 480 screen, as on a larger one, the settings screen fills the
// screen and every label of it has the room its whole text needs, beside sliders that keep
// their own width.
void ScreenFlowTest::everySettingsLabelShowsInFull()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QCOMPARE(settings->geometry(), settings->screen()->geometry());
    QCOMPARE(settings->font().pointSize(), 12);

    // The form's eighteen; the banner for a race that could not start is hidden here.
    QList<QLabel *> labels = settings->findChildren<QLabel *>();
    labels.removeAll(settings->findChild<QLabel *>(QStringLiteral("raceMessage")));
    // And the line about the last race, before any race.
    QLabel *lastRace = settings->findChild<QLabel *>(QStringLiteral("lastRace"));
    QVERIFY(lastRace && lastRace->isHidden());
    labels.removeAll(lastRace);
    QCOMPARE(labels.size(), 18);
    for (QLabel *label : labels) {
        // The text laid out as the label lays it out, on one line or, where the label
        // wraps, word by word; a word that does not fit makes the text wider than the room.
        // The height is the label's own for that layout.
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        QSize needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000), flags, label->text()).size();
        needed.setHeight(label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height());
        const QString shown = QStringLiteral("\"%1\": %2 x %3 for %4 x %5")
                                  .arg(label->text())
                                  .arg(room.width())
                                  .arg(room.height())
                                  .arg(needed.width())
                                  .arg(needed.height());
        QVERIFY2(label->isVisible(), qPrintable(shown));
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(), qPrintable(shown));
    }

    const QList<QSlider *> sliders = settings->findChildren<QSlider *>();
    QCOMPARE(sliders.size(), 15);
    for (QSlider *slider : sliders)
        QVERIFY2(slider->width() >= 130, qPrintable(QStringLiteral("%1: %2").arg(slider->objectName()).arg(slider->width())));

    // Everything shown lies on the screen and nothing covers anything else.
    QList<QWidget *> widgets = settings->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    widgets.erase(std::remove_if(widgets.begin(), widgets.end(), [](QWidget *w) { return w->isHidden(); }),
                  widgets.end());
    for (int i = 0; i < widgets.size(); ++i) {
        QVERIFY2(settings->rect().contains(widgets[i]->geometry()), qPrintable(widgets[i]->objectName()));
        for (int j = i + 1; j < widgets.size(); ++j)
            QVERIFY2(!widgets[i]->geometry().intersects(widgets[j]->geometry()),
                     qPrintable(widgets[i]->objectName() + QLatin1Char(' ') + widgets[j]->objectName()));
    }
}

// Dragging "Mass" by its handle shows the number under the pointer as it goes, and the
// number is the one the slider will hand the race; merely loading values shows nothing.
void ScreenFlowTest::aMovingSliderShowsItsValue()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    QVERIFY(settings && QTest::qWaitForWindowExposed(settings));
    QVERIFY(!QToolTip::isVisible());
    click(settings->defaultsButton);
    QVERIFY(!QToolTip::isVisible());

    QSlider *mass = settings->sMass;
    const QPoint handle = handleCenter(mass);
    QWindow *window = settings->windowHandle();
    const QPoint start = mass->mapTo(settings, handle);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::number(mass->value()));

    const int before = mass->value();
    for (int dx = 4; dx <= 40; dx += 4) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), QPointF(mass->mapToGlobal(handle + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(mass, &move);
    }
    QVERIFY(mass->value() > before);
    QTRY_COMPARE(QToolTip::text(), QString::number(mass->value()));
    QVERIFY(QToolTip::isVisible());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 0));
}

// The desktop makes a screen active a moment after it is shown, and the change of the active
// window closes every tip: a slider pressed in that moment still shows its value once the
// screen is active. Here the menu is made active again once the settings screen has been, so
// the press certainly comes before the settings screen's activation.
void ScreenFlowTest::aSliderHeldWhileItsScreenBecomesActiveKeepsItsValueShown()
{
    click(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    // The screen's window counts as active while the menu, its parent, is (QWindow::isActive),
    // so the widgets are asked which of the two the desktop has made active.
    QVERIFY(settings && QTest::qWaitFor([settings] { return settings->isActiveWindow(); }));
    menu->activateWindow();
    QVERIFY(QTest::qWaitFor([this] { return menu->isActiveWindow(); }));
    QVERIFY(!settings->isActiveWindow());

    QSlider *mass = settings->sMass;
    const QPoint handle = mass->mapTo(settings, handleCenter(mass));
    QTest::mousePress(settings->windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
    QVERIFY(mass->isSliderDown());
    QTRY_VERIFY(QToolTip::isVisible());

    settings->activateWindow();
    QVERIFY(QTest::qWaitFor([settings] { return settings->isActiveWindow(); }));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::number(mass->value()));
    QTest::mouseRelease(settings->windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void ScreenFlowTest::exitGameEndsWithHiddenScreensAround()
{
    click(menu->helpButton);
    QPointer<helpWidget> help = directChildren<helpWidget>(menu).value(0);
    click(help->closeButton);
    click(menu->lbutton1);
    QPointer<carSettingsWidget> settings = directChildren<carSettingsWidget>(menu).value(0);
    click(settings->backButton);
    settle();

    // The program's end through the last window closing is walked by the startup test.
    click(menu->quitButton);
    settle();
    QVERIFY(menu.isNull());
    QVERIFY(help.isNull());
    QVERIFY(settings.isNull());
    QVERIFY(!theMainWidget);
}

QTEST_MAIN(ScreenFlowTest)
#include "test_screenflow.moc"
