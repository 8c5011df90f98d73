// What a race leaves behind, walked through the real screens as a player walks them: the
// menu, a track's tuning screen, Apply, the race, Close, Back to Menu. Back at the menu no
// thread of the race's parts is left and the races' GL context is let go; the next tuning
// screen readies one again; races walked again and again leave no more threads. The screens a
// race covers show themselves again, whole, once it has gone, as the X server has them.
#include "gameviewprobe.h"
#include "resident.h"

#include "gfx/glwarmup.h"
#include "race/glwidget.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"
#include "windows/stackedwindow.h"

#include <QBackingStore>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int threadsNamed(const char *name)
{
    const std::map<std::string, int> threads = threadsByName();
    const auto found = threads.find(name);
    return found == threads.end() ? 0 : found->second;
}

// The names with more threads now than before, and how many: a pool's idle thread that ends
// meanwhile is no fault.
QString grown(const std::map<std::string, int> &before, const std::map<std::string, int> &now)
{
    QStringList more;
    for (const auto &named : now) {
        const auto was = before.find(named.first);
        const int had = was == before.end() ? 0 : was->second;
        if (named.second > had)
            more << QStringLiteral("%1 %2 (was %3)").arg(QString::fromStdString(named.first)).arg(named.second).arg(had);
    }
    return more.join(QStringLiteral(", "));
}

// What the X server shows of the screen where the widget lies, against what the widget
// paints: the number of pixels that differ.
int pixelsShownOtherwise(QWidget *screen)
{
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, screen->x(), screen->y(), screen->width(), screen->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage painted = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size())
        return shown.width() * shown.height() + 1;
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != painted.pixel(x, y);
    return differ;
}

} // namespace

class RaceMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backAtTheMenuTheRaceLeavesNoThreadNorContext();
    void coveredScreensShowThemselvesWholeAgain();

private:
    // Track 1's tuning screen, up, with its race's parts made.
    carSettingsWidget *openTuning();
    // Apply, the race until it has started in full, and Close: back at the tuning screen.
    bool raceOnce(carSettingsWidget *settings);
    bool backToMenu(carSettingsWidget *settings);

    QPointer<mainWidget> menu;
};

void RaceMemoryTest::init()
{
    menu = new mainWidget(nullptr);
    showStackedWindow(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Without the music: its pipeline's threads come and go on their own.
    menu->musicCheck->setCheckState(Qt::Unchecked);
}

void RaceMemoryTest::cleanup()
{
    delete menu.data();
    settle();
}

carSettingsWidget *RaceMemoryTest::openTuning()
{
    QTest::mouseClick(menu->lbutton1, Qt::LeftButton);
    const auto screens = menu->findChildren<carSettingsWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (screens.size() != 1 || !QTest::qWaitForWindowExposed(screens.first()))
        return nullptr;
    // The parts' thread ends once they are made.
    if (!QTest::qWaitFor([] { return threadsNamed("raceparts") == 0; }, 30000))
        return nullptr;
    return screens.first();
}

bool RaceMemoryTest::raceOnce(carSettingsWidget *settings)
{
    QTest::mouseClick(settings->applyButton, Qt::LeftButton);
    const auto races = settings->findChildren<QMainWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (races.size() != 1)
        return false;
    QPointer<QMainWindow> race = races.first();
    GLWidget *view = qobject_cast<GLWidget *>(race->centralWidget());
    if (!view || !QTest::qWaitForWindowExposed(race)
        || !QTest::qWaitFor([view] { return GameViewProbe::startedInFull(view); }, 30000))
        return false;
    QTest::qWait(200);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QPushButton *close = GameViewProbe::closeButton(view);
    if (!QTest::qWaitFor([close] { return close->isVisible(); }))
        return false;
    QTest::mouseClick(close, Qt::LeftButton);
    return QTest::qWaitFor([&race] { return race.isNull(); }) && QTest::qWaitForWindowExposed(settings);
}

bool RaceMemoryTest::backToMenu(carSettingsWidget *settings)
{
    QPointer<carSettingsWidget> leaving = settings;
    QTest::mouseClick(settings->backButton, Qt::LeftButton);
    if (!QTest::qWaitFor([&leaving] { return leaving.isNull(); }))
        return false;
    settle();
    return true;
}

// The rasterizer's threads come with the process's first GL context and stay with the display
// connection, whether the context goes or not, so the threads are counted after a first walk.
void RaceMemoryTest::backAtTheMenuTheRaceLeavesNoThreadNorContext()
{
    std::map<std::string, int> afterFirst;
    for (int walk = 1; walk <= 3; ++walk) {
        carSettingsWidget *settings = openTuning();
        QVERIFY2(settings, qPrintable(QStringLiteral("walk %1: no tuning screen with its parts").arg(walk)));
        QVERIFY2(raceOnce(settings), qPrintable(QStringLiteral("walk %1: the race did not run").arg(walk)));
        // On the tuning screen the race's context stays, and the next race's parts are made.
        QVERIFY(keptOpenGLContext());
        QTRY_COMPARE(threadsNamed("raceparts"), 0);
        QVERIFY(backToMenu(settings));
        QTRY_VERIFY(!keptOpenGLContext());
        QCOMPARE(threadsNamed("raceparts"), 0);
        if (walk == 1) {
            afterFirst = threadsByName();
            continue;
        }
        QTRY_VERIFY2(grown(afterFirst, threadsByName()).isEmpty(),
                     qPrintable(QStringLiteral("walk %1 left more threads than the first: %2")
                                    .arg(walk)
                                    .arg(grown(afterFirst, threadsByName()))));
    }
}

void RaceMemoryTest::coveredScreensShowThemselvesWholeAgain()
{
    carSettingsWidget *settings = openTuning();
    QVERIFY(settings);
    QVERIFY(raceOnce(settings));
    QTRY_COMPARE(pixelsShownOtherwise(settings), 0);
    QCOMPARE(settings->backingStore()->size(), settings->size());
    QVERIFY(backToMenu(settings));
    QTRY_COMPARE(pixelsShownOtherwise(menu), 0);
    QCOMPARE(menu->backingStore()->size(), menu->size());
}

QTEST_MAIN(RaceMemoryTest)
#include "test_racememory.moc"
