// "Apply" races with models and letters made while the tuning screen was open, in the GL
// context readied there: such a race must look exactly like one made on the spot, the second
// race from the same screen too; a race opened while another holds that context draws in one
// of its own, and a screen closed at once must leave nothing running.
#include "race.h"

#include "world/trackinfo.h"
#include "race/racepreload.h"
#include "gfx/glwarmup.h"
#include "ui/carsettingswidget.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QtTest>

#include <cmath>

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The races' clock, which only the test moves: the same steps in every race, however long
// each takes to show.
qint64 testNow = 0;
qint64 testClock()
{
    return testNow;
}

// Half a second of the race, tick by tick, and the frame then: the truck has dropped onto the
// road with the camera behind it, the tower beside it. The frame rate in the corner counts the
// frames the display asked for on the way, which the test does not decide: its box is blanked.
QImage frameAfterHalfASecond(GLWidget *view, qint64 &clock = testNow)
{
    GameViewProbe::tickTimer(view)->stop();
    for (int tick = 1; tick <= 30; ++tick) {
        clock = qint64(std::ceil(tick * 1e9 / 60));
        GameViewProbe::tick(view);
    }
    QImage frame = paintedFrame(view);
    QPainter blank(&frame);
    blank.fillRect(QRect(0, 0, 200, 40), Qt::black);
    return frame;
}

// "Apply" on the screen, and the race's first frame as it shows it.
QImage appliedFrame(carSettingsWidget *settings)
{
    settings->applyButton->click();
    const auto races = settings->findChildren<QMainWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (races.size() != 1)
        return QImage();
    QPointer<QMainWindow> race = races.first();
    GLWidget *view = qobject_cast<GLWidget *>(race->centralWidget());
    // Each applied race draws in the context readied ahead.
    if (!view || view->context()->contextHandle() != keptOpenGLContext())
        return QImage();
    testNow = 0;
    view->useTickClock(testClock);
    if (!QTest::qWaitForWindowExposed(race) || !QTest::qWaitFor([view] { return GameViewProbe::startedInFull(view); })
        || !QTest::qWaitFor([view, race] { return view->size() == race->size(); }))
        return QImage();
    const QImage frame = frameAfterHalfASecond(view);
    race->close();
    if (!QTest::qWaitFor([&race] { return race.isNull(); }))
        return QImage();
    settle();
    return frame;
}

} // namespace

class RacePreloadTest : public QObject
{
    Q_OBJECT

private slots:
    void appliedRacesLookAsRacesMadeOnTheSpot_data() { addTracks(); }
    void appliedRacesLookAsRacesMadeOnTheSpot();
    void aRaceBesideAnotherDrawsInAContextOfItsOwn();
    void screensClosedAtOnceLeaveNothingRunning();
};

void RacePreloadTest::appliedRacesLookAsRacesMadeOnTheSpot()
{
    QFETCH(int, track);
    QImage onTheSpot;
    {
        GameWindow game(false, track, appliedDefaults());
        testNow = 0;
        game.view->useTickClock(testClock);
        // The letters as the applied races have them, drawn on a thread of their own: the
        // GUI thread's font engines draw the rims a shade differently once the screens'
        // widgets have written the same font. The models and the world are made on the spot.
        const std::unique_ptr<TrackInfo> info(createTrackInfo(track));
        std::unique_ptr<RaceParts> letters = RacePreload(*info, QApplication::font(), 1.0).take();
        QVERIFY(letters);
        for (ModelParts *made : {&letters->track, &letters->truck, &letters->wheel, &letters->crate})
            *made = ModelParts();
        letters->world = WorldParts();
        game.view->useRaceParts(std::move(letters));
        QVERIFY(game.waitUntilRunning());
        onTheSpot = frameAfterHalfASecond(game.view);
    }
    settle();
    QVERIFY(!onTheSpot.isNull());

    auto *settings = new carSettingsWidget(createTrackInfo(track), false, nullptr);
    settings->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // The first race from parts made while the screen was open, the second from parts made
    // once the first race had gone.
    for (int race = 1; race <= 2; ++race) {
        const QImage applied = appliedFrame(settings);
        QVERIFY2(!applied.isNull(), qPrintable(QStringLiteral("race %1 did not start").arg(race)));
        QCOMPARE(applied.size(), onTheSpot.size());
        QVERIFY2(applied == onTheSpot, qPrintable(QStringLiteral("race %1 looks different").arg(race)));
    }
    delete settings;
    settle();
}

// Two views at once, as while a closed race's window waits to be deleted and the next opens:
// the second makes its own context and draws the same race; the kept context is free again
// once the first has gone.
void RacePreloadTest::aRaceBesideAnotherDrawsInAContextOfItsOwn()
{
    const std::unique_ptr<TrackInfo> info(createTrackInfo(1));
    QVERIFY(RacePreload(*info, QApplication::font(), 1.0).take());
    QOpenGLContext *kept = keptOpenGLContext();
    QVERIFY(kept);
    QImage frames[2];
    qint64 clocks[2] = {0, 0};
    {
        GameWindow first(false, 1, appliedDefaults());
        GameWindow second(false, 1, appliedDefaults());
        QCOMPARE(first.view->context()->contextHandle(), kept);
        QVERIFY(second.view->context()->contextHandle() != kept);
        GameWindow *games[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            games[i]->view->useTickClock([&clocks, i] { return clocks[i]; });
            GameViewProbe::raceUnfocused(games[i]->view);
        }
        for (int i = 0; i < 2; ++i) {
            QVERIFY(games[i]->waitUntilRunning());
            frames[i] = frameAfterHalfASecond(games[i]->view, clocks[i]);
        }
    }
    settle();
    QVERIFY(!frames[0].isNull());
    QVERIFY(frames[0] == frames[1]);
    GameWindow third(false, 1, appliedDefaults());
    QCOMPARE(third.view->context()->contextHandle(), kept);
}

// The player opens a track and goes straight back, again and again: each screen's parts are
// being made as it goes, and its thread must end with it.
void RacePreloadTest::screensClosedAtOnceLeaveNothingRunning()
{
    // One round first: the toolkit's and the driver's own threads, once started, stay.
    delete new carSettingsWidget(createTrackInfo(1), false, nullptr);
    settle();
    QTRY_VERIFY(threadCount() > 0);
    QTest::qWait(200);
    const int before = threadCount();
    for (int round = 0; round < 20; ++round) {
        auto *settings = new carSettingsWidget(createTrackInfo(1 + round % 3), false, nullptr);
        settings->show();
        if (round % 2)
            QTest::qWait(round);
        delete settings;
        settle();
    }
    QTRY_COMPARE(threadCount(), before);
}

QTEST_MAIN(RacePreloadTest)
#include "test_racepreload.moc"
