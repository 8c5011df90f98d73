// The loop points of the game's two looping sounds, through their real pipelines and the
// committed files, with no event loop turning: the passes go on while the thread that owns
// the sound is blocked as a slow frame blocks it, and a sound torn down or started again
// while it goes round many times a second leaves no element, thread or message behind.
#include "sanitizerbuild.h"
#include "soundcheck.h"

#include "sound/enginesound.h"
#include "sound/loopingsound.h"
#include "sound/soundpipeline.h"

#include <gst/gst.h>

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

const char *const committedEngine = SOUNDS_DIR "/engine.mp3";
const char *const committedMusic = SOUNDS_DIR "/gamemusic.mp3";

// The sound's own watch as the game gives it one: errors printed, found through a pointer
// that its owner clears as it goes.
LoopingSound *watchedMusic = nullptr;
EngineSound *watchedEngine = nullptr;

int musicWatch(GstBus *bus, GstMessage *message, void *)
{
    if (watchedMusic)
        watchedMusic->takeMessages(bus, message);
    return TRUE;
}

int engineWatch(GstBus *bus, GstMessage *message, void *)
{
    if (watchedEngine)
        watchedEngine->takeMessages(bus, message);
    return TRUE;
}

// The music's row as the menu builds it, into a sink of the test's.
std::unique_ptr<LoopingSound> music(const char *location)
{
    auto sound = std::make_unique<LoopingSound>(location,
                                                std::initializer_list<SoundElement>{{"filesrc", "source", false},
                                                                                    {"mpegaudioparse", "parse", false},
                                                                                    {"mpg123audiodec", "decoder", false},
                                                                                    {"audioconvert", "convert", false},
                                                                                    {"fakesink", "sink", false}},
                                                musicWatch);
    passWholeClippedFrames(sound->element(2));
    return sound;
}

EngineSoundFactories engineInto(const char *location, const char *sink)
{
    EngineSoundFactories parts;
    parts.location = location;
    parts.sink = sink;
    return parts;
}

// The passes ended at a pad since the count started: each ends with a segment-done.
class PassEnds
{
public:
    explicit PassEnds(GstElement *element) : pad(gst_element_get_static_pad(element, "sink"))
    {
        probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &PassEnds::seen, &count, nullptr);
    }
    ~PassEnds()
    {
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
    }
    PassEnds(const PassEnds &) = delete;
    PassEnds &operator=(const PassEnds &) = delete;
    int value() const { return count; }

private:
    static GstPadProbeReturn seen(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT_DONE)
            ++*static_cast<std::atomic<int> *>(data);
        return GST_PAD_PROBE_OK;
    }
    GstPad *pad;
    gulong probe = 0;
    std::atomic<int> count {0};
};

// The thread blocked by frames of 250 ms back to back for the given time, with no event
// loop in between: the position read after each one, and the times it fell back to the
// start of the file.
// The thread blocked in sleeps of 250 ms, as frames of 250 ms block it, until the position has
// fallen back to the start `wanted` times or `milliseconds` have passed; how many times it did.
int restartsWhileBlocked(GstElement *pipeline, int wanted, int milliseconds)
{
    int restarts = 0;
    double last = positionSeconds(pipeline);
    for (int blocked = 0; blocked < milliseconds && restarts < wanted; blocked += 250) {
        QThread::msleep(250);
        const double now = positionSeconds(pipeline);
        if (now >= 0.0 && last >= 0.0 && now < last - 0.2)
            ++restarts;
        last = now;
    }
    return restarts;
}

bool waitFor(const PassEnds &passEnds, int atLeast)
{
    for (int waited = 0; waited < 20000 && passEnds.value() < atLeast; waited += 1)
        QThread::msleep(1);
    return passEnds.value() >= atLeast;
}

} // namespace

class LoopPointsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passesGoOnWhileTheOwnerIsBlocked_data();
    void passesGoOnWhileTheOwnerIsBlocked();
    void tornDownWhileGoingRoundLeavesNothing_data();
    void tornDownWhileGoingRoundLeavesNothing();
    void startedAgainWhileGoingRoundGoesRoundAgain();

private:
    QTemporaryDir scratch;
    QByteArray shortFile;
};

void LoopPointsTest::initTestCase()
{
    gst_init(nullptr, nullptr);
    QVERIFY(scratch.isValid());
    // A tenth of a second: played as fast as the pipeline decodes, it goes round hundreds of
    // times a second, so that a teardown meets a loop point in every state of its seek.
    shortFile = scratch.filePath(QStringLiteral("tenth.mp3")).toUtf8();
    QVERIFY(writeShortMp3(QString::fromUtf8(shortFile), 0.1));
}

void LoopPointsTest::passesGoOnWhileTheOwnerIsBlocked_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<int>("restarts");
    // The engine's file lasts 3 s at the rate the view starts it with: two passes take about
    // 7 s; a loaded machine may start the pipeline late, so the wait is longer.
    QTest::newRow("engine sound") << true << 30000 << 2;
    // The music lasts 51.2 s: it is sent near its end first, as a jump within its segment.
    QTest::newRow("menu music near its end") << false << 20000 << 1;
}

// A sink that plays on the pipeline's clock takes the samples as fast as a loudspeaker would.
void LoopPointsTest::passesGoOnWhileTheOwnerIsBlocked()
{
    QFETCH(bool, engine);
    QFETCH(int, milliseconds);
    QFETCH(int, restarts);
    std::unique_ptr<EngineSound> engineSound;
    std::unique_ptr<LoopingSound> musicSound;
    GstElement *pipeline = nullptr;
    if (engine) {
        engineSound = std::make_unique<EngineSound>(engineInto(committedEngine, "fakesink"), engineWatch);
        watchedEngine = engineSound.get();
        g_object_set(engineSound->engineSink(), "sync", TRUE, nullptr);
        pipeline = engineSound->enginePipeline();
    } else {
        musicSound = music(committedMusic);
        watchedMusic = musicSound.get();
        g_object_set(musicSound->element(4), "sync", TRUE, nullptr);
        musicSound->play();
        pipeline = musicSound->pipeline();
        playLoopFrom(pipeline, GstClockTime(49.0 * GST_SECOND));
    }
    QCOMPARE(targetState(pipeline), GST_STATE_PLAYING);

    const int seen = restartsWhileBlocked(pipeline, restarts, milliseconds);
    QVERIFY2(seen >= restarts, qPrintable(QString("%1 restarts in %2 ms").arg(seen).arg(milliseconds)));
    QCOMPARE(GST_STATE(pipeline), GST_STATE_PLAYING);
    watchedEngine = nullptr;
    watchedMusic = nullptr;
}

void LoopPointsTest::tornDownWhileGoingRoundLeavesNothing_data()
{
    QTest::addColumn<bool>("engine");
    QTest::newRow("engine sound") << true;
    QTest::newRow("menu music's row") << false;
}

// Torn down after a few loop points, each time a little later: pipeline, bus and every
// element are released at once, and the looper's thread is joined with them (a thread left
// seeking a pipeline that is gone would crash or hang the test).
void LoopPointsTest::tornDownWhileGoingRoundLeavesNothing()
{
    QFETCH(bool, engine);
    const int rounds = sanitizerBuild ? 40 : 200;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<EngineSound> engineSound;
        std::unique_ptr<LoopingSound> musicSound;
        std::vector<GstElement *> elements;
        GstElement *pipeline = nullptr;
        GstBus *bus = nullptr;
        GstElement *sink = nullptr;
        if (engine) {
            engineSound = std::make_unique<EngineSound>(engineInto(shortFile.constData(), "fakesink"), engineWatch);
            watchedEngine = engineSound.get();
            elements = {engineSound->engineSource(), engineSound->engineParser(), engineSound->engineDecoder(),
                        engineSound->engineConverter(), engineSound->engineSpeed(), engineSound->engineSink()};
            pipeline = engineSound->enginePipeline();
            bus = engineSound->engineBus();
            sink = engineSound->engineSink();
        } else {
            musicSound = music(shortFile.constData());
            watchedMusic = musicSound.get();
            for (int place = 0; place < 5; ++place)
                elements.push_back(musicSound->element(place));
            musicSound->play();
            pipeline = musicSound->pipeline();
            bus = musicSound->bus();
            sink = musicSound->element(4);
        }
        std::vector<std::unique_ptr<Released>> released;
        for (GstElement *element : elements)
            released.emplace_back(new Released(element));
        released.emplace_back(new Released(pipeline));
        released.emplace_back(new Released(bus));
        {
            PassEnds passEnds(sink);
            QVERIFY2(waitFor(passEnds, 3), qPrintable(QString("round %1: %2 passes").arg(round).arg(passEnds.value())));
            QThread::usleep(unsigned(round % 13) * 150);
        }
        watchedEngine = nullptr;
        watchedMusic = nullptr;
        engineSound.reset();
        musicSound.reset();
        for (const auto &object : released)
            QVERIFY2(object->gone(), qPrintable(QString("round %1").arg(round)));
    }
}

// Started again from the beginning while it goes round, again and again: each time it goes
// round again, and nothing is printed.
void LoopPointsTest::startedAgainWhileGoingRoundGoesRoundAgain()
{
    PrintCapture capture;
    PrintCapture::printed().clear();
    EngineSound sound(engineInto(shortFile.constData(), "fakesink"), engineWatch);
    watchedEngine = &sound;
    PassEnds passEnds(sound.engineSink());
    const int starts = sanitizerBuild ? 20 : 100;
    for (int start = 0; start < starts; ++start) {
        const int before = passEnds.value();
        QVERIFY2(waitFor(passEnds, before + 3), qPrintable(QString("start %1: %2 passes").arg(start).arg(passEnds.value() - before)));
        sound.replay();
        QCOMPARE(targetState(sound.enginePipeline()), GST_STATE_PLAYING);
    }
    // What the watch prints, once the event loop turns: nothing went wrong.
    QTest::qWait(100);
    watchedEngine = nullptr;
    QVERIFY2(PrintCapture::printed().isEmpty(), qPrintable(PrintCapture::printed().join("")));
}

QTEST_GUILESS_MAIN(LoopPointsTest)
#include "test_looppoints.moc"
