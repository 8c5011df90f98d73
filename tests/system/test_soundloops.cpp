// Both looping sounds as a loudspeaker gets them: played by the game through a PulseAudio
// server of the test's own and recorded from its null sink's monitor, with no silence where
// the end of the file meets its start again.
#include "enginesoundprobe.h"
#include "gamewindow.h"
#include "musicmenu.h"
#include "pulseserver.h"
#include "soundcheck.h"

#include "sound/soundpipeline.h"
#include "ui/mainwidget.h"

#include <QtTest>

#include <memory>

namespace {

const char *const committedEngine = SOUNDS_DIR "/engine.mp3";
const char *const committedMusic = SOUNDS_DIR "/gamemusic.mp3";

// Below -72 dBFS is silence; a run of it longer than 5 ms is heard as a gap.
const int quietThreshold = 8;
const long longestAllowed = PulseServer::rate / 200;
// Runs from 1 ms on are listed in the log, so that a run near the limit shows too.
const long listedFrom = PulseServer::rate / 1000;

double ms(long frames)
{
    return 1000.0 * double(frames) / PulseServer::rate;
}

QString runsText(const std::vector<SoundAnalysis::QuietRun> &runs)
{
    QStringList texts;
    for (const SoundAnalysis::QuietRun &run : runs)
        texts << QString("%1 ms at %2 s").arg(ms(run.frames), 0, 'f', 1).arg(run.start / double(PulseServer::rate), 0, 'f', 2);
    return QString("%1 quiet runs of 1 ms or more%2%3").arg(runs.size()).arg(runs.empty() ? "" : ": ").arg(texts.join(", "));
}

// Records what the server plays while the sound goes round for the given time, the event
// loop blocked by a frame of busyMs in each of its passes, and checks that it was heard,
// that it went round at least the given number of times, and that it never fell silent.
void recordLoops(const PulseServer &server, GstElement *pipeline, int milliseconds, int loops, int busyMs)
{
    MonitorRecording recording(server);
    QVERIFY(recording.start());
    const QVector<qint64> restarts = restartsWithin(pipeline, milliseconds, busyMs);
    const SoundAnalysis::Pcm pcm = recording.stop();

    const auto span = SoundAnalysis::soundingSpan(pcm, PulseServer::channels, quietThreshold);
    const auto runs = SoundAnalysis::quietRunsWithin(pcm, PulseServer::channels, quietThreshold, listedFrom);
    qInfo("%d loop points; %.2f s recorded, %.2f s of it sounding, rms %.3f; %s", int(restarts.size()),
          ms(SoundAnalysis::frameCount(pcm, PulseServer::channels)) / 1000.0, ms(span.frames) / 1000.0,
          SoundAnalysis::rms(pcm), qPrintable(runsText(runs)));
    QVERIFY2(restarts.size() >= loops, qPrintable(restartText(restarts)));
    QVERIFY2(SoundAnalysis::rms(pcm) > 0.02, "the sound did not reach the server");
    QVERIFY2(ms(span.frames) > milliseconds - 500.0, "the sound stopped while it was recorded");
    QVERIFY2(SoundAnalysis::longestRun(runs) <= longestAllowed, qPrintable(runsText(runs)));
}

} // namespace

class SoundLoopsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void engineLoopsWithoutAGap_data();
    void engineLoopsWithoutAGap();
    void musicLoopsWithoutAGap_data();
    void musicLoopsWithoutAGap();

private:
    std::unique_ptr<PulseServer> server;
};

void SoundLoopsTest::initTestCase()
{
    server.reset(new PulseServer);
    QVERIFY2(server->isReady(), "no PulseAudio server of the test's own (./setup.sh installs pulseaudio)");
    gst_init(nullptr, nullptr);
}

void SoundLoopsTest::cleanupTestCase()
{
    server.reset();
}

void SoundLoopsTest::engineLoopsWithoutAGap_data()
{
    QTest::addColumn<double>("kmh");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("loops");
    QTest::addColumn<bool>("driven");
    QTest::addColumn<int>("busyMs");
    // The file lasts 3 s: 4.3 s a pass at the idle rate, 1.5 s at 100 km/h. The rate is held
    // where the truck's speed would put it, so that the passes are known.
    QTest::newRow("idle") << 0.0 << 9500 << 2 << false << 0;
    QTest::newRow("full speed, 100 km/h") << 100.0 << 6500 << 4 << false << 0;
    // With "w" held the rate follows the truck as it speeds up, changing within passes.
    QTest::newRow("speeding up") << 0.0 << 8000 << 2 << true << 0;
    // Frames of a quarter of a second back to back, as the sanitizer build draws them with
    // softpipe: the loop goes on without the GUI thread.
    QTest::newRow("idle, frames of 250 ms") << 0.0 << 9500 << 2 << false << 250;
    QTest::newRow("full speed, frames of 250 ms") << 100.0 << 6500 << 4 << false << 250;
}

void SoundLoopsTest::engineLoopsWithoutAGap()
{
    QFETCH(double, kmh);
    QFETCH(int, milliseconds);
    QFETCH(int, loops);
    QFETCH(bool, driven);
    QFETCH(int, busyMs);
    EngineSoundFactories parts;
    parts.location = committedEngine;
    GameWindow game(true, 1, CarSettings(), parts);
    QVERIFY(game.waitUntilRunning());
    if (driven) {
        game.key(QEvent::KeyPress, Qt::Key_W, QStringLiteral("w"), false);
    } else {
        GameViewProbe::rateTimer(game.view)->stop();
        setPlaybackRate(EngineSoundProbe::speed(game.view), float(engineRate(kmh)));
    }
    // The race draws as it does, softpipe's slow frames included.
    if (qgetenv("GALLIUM_DRIVER") == "softpipe")
        QVERIFY2(drawsWithSoftpipe(game.view), "softpipe was asked for but does not draw the race");
    GstElement *pipeline = EngineSoundProbe::pipeline(game.view);
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(pipeline) > 0.3, 10000);
    recordLoops(*server, pipeline, milliseconds, loops, busyMs);
}

void SoundLoopsTest::musicLoopsWithoutAGap_data()
{
    QTest::addColumn<bool>("pausedFirst");
    QTest::addColumn<int>("busyMs");
    QTest::newRow("playing on") << false << 0;
    // Paused near the end and resumed: it goes on from there and round as before.
    QTest::newRow("paused and resumed before the end") << true << 0;
    // The menu's event loop held by a quarter of a second at every turn.
    QTest::newRow("playing on, event loop blocked 250 ms a turn") << false << 250;
}

// The music goes round every 51.2 s; the test jumps to near its end as a seek within the
// looping segment, and the game's own looper takes it round.
void SoundLoopsTest::musicLoopsWithoutAGap()
{
    QFETCH(bool, pausedFirst);
    QFETCH(int, busyMs);
    mainWidget *menu = new mainWidget(nullptr, musicFrom(committedMusic));
    std::unique_ptr<mainWidget> owner(menu);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(musicBuilt(menu));
    QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PLAYING));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu)) > 0.2, 10000);

    playLoopFrom(MusicProbe::pipeline(menu), GstClockTime(48.5 * GST_SECOND));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu)) > 48.7, 10000);
    if (pausedFirst) {
        clickMark(menu->musicCheck);
        QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PAUSED));
        QTest::qWait(500);
        clickMark(menu->musicCheck);
        QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PLAYING));
        QVERIFY2(positionSeconds(MusicProbe::pipeline(menu)) < 49.5, "resumed elsewhere than where it paused");
        QTest::qWait(300);
    }
    recordLoops(*server, MusicProbe::pipeline(menu), 4000, 1, busyMs);
}

QTEST_MAIN(SoundLoopsTest)
#include "test_soundloops.moc"
