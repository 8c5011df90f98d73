// A race that waits for its player, in a real view: a lap with a pause in it takes the lap's
// time without the pause; Space, two seconds of the real clock, Space, and the truck and the
// lap go on from where they stood, nothing drawn or stepped between; the held picture with
// the pause screen over it; the engine heard, silent while paused and heard again; another
// window taking the focus, or the race's window hidden, pauses the race until Space; and the
// race's laps told as it is left.
#include "autopilot.h"
#include "enginesoundprobe.h"
#include "pulseserver.h"
#include "race.h"
#include "soundcheck.h"
#include "worldpilot.h"

#include "world/laptiming.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <atomic>

namespace {

const char *const committedEngine = SOUNDS_DIR "/engine.mp3";

void tap(GameWindow &game, int key, const QString &text)
{
    game.key(QEvent::KeyPress, key, text, false);
    game.key(QEvent::KeyRelease, key, text, false);
}

bool samePlace(const btTransform &a, const btTransform &b)
{
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// The share of the pixels of `area` that differ between two pictures.
double differing(const QImage &a, const QImage &b, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return double(n) / (area.width() * area.height());
}

double lightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++n)
            sum += QColor(image.pixel(x, y)).lightness();
    return sum / n;
}

// A sensor file lying level, for the autopilot to rewrite.
QString levelSensor(const QTemporaryDir &scratch)
{
    const QString sensor = scratch.filePath(QStringLiteral("coord"));
    QFile level(sensor);
    if (level.open(QIODevice::WriteOnly))
        level.write("0 -980 0\n");
    return sensor;
}

// Makes `window` the active one, as a window manager would on a click.
bool activate(QWidget *window)
{
    window->activateWindow();
    window->windowHandle()->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class RacePauseTest : public QObject
{
    Q_OBJECT

private slots:
    void lapWithAPauseReadsAsTheLapWithout();
    void pressWaitPressGoesOnWhereItStood();
    void aFocusLostBeforeTheRaceHadItLeavesItRunning();
    void pausedPictureHoldsWithThePauseScreen();
    void engineFallsSilentWhilePaused();
    void anotherWindowTakingTheFocusPausesUntilSpace();
    void hiddenWindowPausesUntilSpace();
};

// The autopilot's lap of Track 1, paused 10 s in for 3 s of the race's clock (and 30 ticks
// besides): the lap reads what the same driver's lap with the world alone reads, to the
// millisecond, while the test's clock ran 3.5 s longer. Left with Escape, the race tells the
// settings screen that lap.
void RacePauseTest::lapWithAPauseReadsAsTheLapWithout()
{
    QTemporaryDir scratch;
    const QString sensor = levelSensor(scratch);
    Race race(1, appliedDefaults(), sensor);
    QVERIFY(race.start());
    Autopilot pilot(race, 1, sensor);

    int ticks = 0;
    bool pausedAtOnce = false, stoodStill = false, wentOn = false;
    int lapAtPause = 0;
    pilot.beforeTick = [&] {
        if (++ticks != 600)
            return;
        const btTransform stood = race.place(race.chassis());
        lapAtPause = GameViewProbe::lapElapsedMs(race.view);
        tap(race, Qt::Key_Space, QStringLiteral(" "));
        pausedAtOnce = GameViewProbe::paused(race.view);
        race.wait(3.0);
        race.run(0.5);
        stoodStill = samePlace(race.place(race.chassis()), stood) && GameViewProbe::lapElapsedMs(race.view) == lapAtPause;
        tap(race, Qt::Key_Pause, QString());
        wentOn = !GameViewProbe::paused(race.view) && samePlace(race.place(race.chassis()), stood);
    };
    QVERIFY2(pilot.driveUntil([&] { return pilot.laps.size() == 1; }, 150), qPrintable(pilot.figures()));
    QVERIFY(pausedAtOnce);
    QVERIFY(stoodStill);
    QVERIFY(wentOn);
    QVERIFY(lapAtPause >= 9900 && lapAtPause <= 10100);

    WorldPilot alone(1);
    QVERIFY2(alone.driveUntil([&] { return alone.laps.size() == 1; }, 150), qPrintable(alone.figures()));
    const int lapMs = pilot.laps[0].bestLapMs;
    qInfo("a lap of %.3f s with a pause in it, %.3f s on the test's clock; %.3f s with the world alone",
          lapMs / 1000.0, pilot.laps[0].raceSeconds, alone.laps[0].lapMs / 1000.0);
    QCOMPARE(lapMs, alone.laps[0].lapMs);
    QVERIFY(pilot.laps[0].raceSeconds * 1000 >= lapMs + 3500);

    QSignalSpy ended(race.view, &GLWidget::raceEnded);
    tap(race, Qt::Key_Escape, QStringLiteral("\x1b"));
    QCOMPARE(ended.count(), 1);
    const QString told = ended.first().first().toString();
    QVERIFY2(told.startsWith(QStringLiteral("Last race: 1 lap, best %1").arg(lapTimeText(lapMs))), qPrintable(told));
}

// On the real clock: "w" held, Space, 2 s, Space. Over the pause nothing is stepped or drawn
// and the tick sleeps; going on, the truck is where it stood at the same speed and the lap
// clock reads what it read, and both run on from there.
void RacePauseTest::pressWaitPressGoesOnWhereItStood()
{
    GameWindow game(false, 1);
    QVERIFY(game.waitUntilGo());
    QTRY_VERIFY(GameViewProbe::startedInFull(game.view));
    btRigidBody *chassis = GameViewProbe::chassis(game.view);
    game.key(QEvent::KeyPress, Qt::Key_W, QStringLiteral("w"), false);
    QTest::qWait(1500);

    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QVERIFY(GameViewProbe::paused(game.view));
    QVERIFY(!GameViewProbe::ticking(game.view));
    const btTransform stood = chassis->getCenterOfMassTransform();
    const btVector3 velocity = chassis->getLinearVelocity();
    const int lap = GameViewProbe::lapElapsedMs(game.view);
    QVERIFY(velocity.length() > 2);
    // The pause screen's frame, then none.
    QTest::qWait(200);
    PaintCount paints;
    game.view->installEventFilter(&paints);
    QTest::qWait(2000);
    game.view->removeEventFilter(&paints);
    QCOMPARE(paints.paints, 0);
    QVERIFY(!GameViewProbe::ticking(game.view));
    QVERIFY(samePlace(chassis->getCenterOfMassTransform(), stood));
    QCOMPARE(GameViewProbe::lapElapsedMs(game.view), lap);

    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QVERIFY(!GameViewProbe::paused(game.view));
    QVERIFY(GameViewProbe::ticking(game.view));
    QVERIFY(samePlace(chassis->getCenterOfMassTransform(), stood));
    QCOMPARE(chassis->getLinearVelocity(), velocity);
    const int lapOn = GameViewProbe::lapElapsedMs(game.view);
    QVERIFY2(lapOn >= lap && lapOn < lap + 100, qPrintable(QString("%1 after %2").arg(lapOn).arg(lap)));

    QTest::qWait(500);
    const int lapLater = GameViewProbe::lapElapsedMs(game.view);
    const btScalar moved = chassis->getCenterOfMassPosition().distance(stood.getOrigin());
    qInfo("paused at %d ms of the lap, on at %d, %d ms and %.2f units on after 500 ms", lap, lapOn, lapLater, double(moved));
    QVERIFY(lapLater >= lap + 400 && lapLater < lap + 2000);
    QVERIFY(moved > 0.5);
    game.key(QEvent::KeyRelease, Qt::Key_W, QStringLiteral("w"), false);
}

// The pause screen over the held picture: a pale panel in the middle with dark letters on it,
// everything around it as the frame before the pause drew it; and a repaint while paused, 3 s
// of the race's ticks later, draws the same picture again.
void RacePauseTest::pausedPictureHoldsWithThePauseScreen()
{
    Race race(1);
    QVERIFY(race.start());
    race.press(Qt::Key_W, QStringLiteral("w"));
    race.run(2.0);
    const QImage before = paintedFrame(race.view);
    tap(race, Qt::Key_Space, QStringLiteral(" "));
    const QImage paused = paintedFrame(race.view);
    race.wait(2.0);
    race.run(1.0);
    const QImage later = paintedFrame(race.view);
    race.release(Qt::Key_W, QStringLiteral("w"));

    const QRect panel(race.view->width() / 2 - 150, 60, 300, race.view->height() - 160);
    const QRect outside(0, race.view->height() - 70, race.view->width(), 70);
    const double under = lightness(before, panel), over = lightness(paused, panel);
    qInfo("the panel's lightness %.0f over the race's %.0f", over, under);
    QVERIFY(over > under + 30);
    int dark = 0;
    for (int y = panel.top(); y < panel.top() + 60; ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
            dark += QColor(paused.pixel(x, y)).lightness() < 80 ? 1 : 0;
    QVERIFY2(dark > 50, "no letters on the pause screen");
    QCOMPARE(differing(before, paused, outside), 0.0);
    QCOMPARE(differing(paused, later, paused.rect()), 0.0);
}

// The engine through a sound server of the test's own, recorded from its null sink: heard while
// the race runs, silence while it is paused (the pipeline paused, no buffer reaching the sink,
// its position standing), heard again once it goes on.
void RacePauseTest::engineFallsSilentWhilePaused()
{
    PulseServer server;
    QVERIFY(server.isReady());
    EngineSoundFactories sound;
    sound.location = committedEngine;
    GameWindow game(true, 1, CarSettings(), sound);
    QVERIFY(game.waitUntilRunning());
    QTRY_VERIFY(GameViewProbe::startedInFull(game.view));
    GstElement *pipeline = EngineSoundProbe::pipeline(game.view);
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(pipeline) > 0.3, 10000);

    std::atomic<int> buffers{0};
    GstPad *pad = gst_element_get_static_pad(EngineSoundProbe::sink(game.view), "sink");
    QVERIFY(pad);
    const gulong probe = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *, gpointer counter) {
            ++*static_cast<std::atomic<int> *>(counter);
            return GST_PAD_PROBE_OK;
        },
        &buffers, nullptr);
    auto heard = [&server](int milliseconds) {
        MonitorRecording recording(server);
        if (!recording.start())
            return -1.0;
        QTest::qWait(milliseconds);
        return SoundAnalysis::rms(recording.stop());
    };

    const double running = heard(1000);
    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QVERIFY(GameViewProbe::paused(game.view));
    GstState state = GST_STATE_NULL;
    QCOMPARE(gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    QCOMPARE(state, GST_STATE_PAUSED);
    // What the sink still held has played out.
    QTest::qWait(300);
    const int buffersAtPause = buffers;
    const double position = positionSeconds(pipeline);
    const double paused = heard(1500);
    QCOMPARE(int(buffers), buffersAtPause);
    QCOMPARE(positionSeconds(pipeline), position);

    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    QCOMPARE(state, GST_STATE_PLAYING);
    const double goneOn = heard(1000);
    gst_pad_remove_probe(pad, probe);
    gst_object_unref(pad);
    qInfo("rms %.4f racing, %.5f paused, %.4f going on; %d buffers to the sink", running, paused, goneOn, int(buffers));
    QVERIFY2(running > 0.02, "the engine was not heard");
    QVERIFY(paused < 0.0005);
    QVERIFY2(goneOn > 0.02, "the engine was not heard again");
    QVERIFY(buffers > buffersAtPause);
}

// Another window of the desktop made active: the race pauses, and stays paused when its
// own window is active again, until Space.
void RacePauseTest::anotherWindowTakingTheFocusPausesUntilSpace()
{
    GameWindow game(false, 1);
    QVERIFY(game.waitUntilRunning());
    QTRY_VERIFY(GameViewProbe::startedInFull(game.view));
    QVERIFY(activate(game.window));
    QTest::qWait(200);
    QVERIFY(!GameViewProbe::paused(game.view));

    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(activate(&other));
    QTRY_VERIFY(GameViewProbe::paused(game.view));
    QVERIFY(!GameViewProbe::ticking(game.view));
    const int lap = GameViewProbe::lapElapsedMs(game.view);

    QVERIFY(activate(game.window));
    QTest::qWait(500);
    QVERIFY(GameViewProbe::paused(game.view));
    QVERIFY(!GameViewProbe::ticking(game.view));
    QCOMPARE(GameViewProbe::lapElapsedMs(game.view), lap);

    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QVERIFY(!GameViewProbe::paused(game.view));
    QVERIFY(GameViewProbe::ticking(game.view));
}

// The race's window hidden (as a minimised window is) and shown again: paused throughout,
// until Space.
void RacePauseTest::hiddenWindowPausesUntilSpace()
{
    GameWindow game(false, 1);
    QVERIFY(game.waitUntilRunning());
    QTRY_VERIFY(GameViewProbe::startedInFull(game.view));
    game.window->hide();
    QVERIFY(GameViewProbe::paused(game.view));
    QVERIFY(!GameViewProbe::ticking(game.view));
    game.window->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(game.window));
    QTest::qWait(300);
    QVERIFY(GameViewProbe::paused(game.view));
    tap(game, Qt::Key_Space, QStringLiteral(" "));
    QVERIFY(!GameViewProbe::paused(game.view));
    QVERIFY(GameViewProbe::ticking(game.view));
}

// As the race's window opens, the window system hands the focus over from the tuning screen:
// on a slow machine the application has no active window for a moment. A window that has
// never had the focus losing it is that hand-over, and the race runs on; once the race's
// window has had the focus, losing it pauses.
void RacePauseTest::aFocusLostBeforeTheRaceHadItLeavesItRunning()
{
    CarSettings settings;
    std::unique_ptr<TrackInfo> track(createTrackInfo(1));
    QMainWindow window;
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.resize(800, 480);
    GLWidget *view = new GLWidget(&settings, track.get(), false, &window);
    window.setCentralWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::hasWorld(view) && GameViewProbe::ticking(view); }));
    QVERIFY(!window.isActiveWindow());

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(view, &deactivate);
    QVERIFY(!GameViewProbe::paused(view));
    QVERIFY(GameViewProbe::ticking(view));

    QVERIFY(activate(&window));
    QVERIFY(!GameViewProbe::paused(view));
    QCoreApplication::sendEvent(view, &deactivate);
    QVERIFY(GameViewProbe::paused(view));
}

QTEST_MAIN(RacePauseTest)
#include "test_racepause.moc"
