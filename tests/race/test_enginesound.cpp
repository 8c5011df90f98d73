// The engine sound of a race: built and started with the game view when audio is on, its
// rate following the truck, looping, silent but harmless without one of its elements,
// absent with audio off, and gone with the view, however many races are run.
#include "enginesoundprobe.h"
#include "gamewindow.h"
#include "soundcheck.h"

#include "sound/soundpipeline.h"

#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

namespace {

const char *const committedEngine = SOUNDS_DIR "/engine.mp3";
const QString noElement = QStringLiteral("One element could not be created\n");

EngineSoundFactories engineFrom(const char *location)
{
    EngineSoundFactories parts;
    parts.location = location;
    return parts;
}

float speedProperty(GstElement *speed)
{
    gfloat value = 0.0f;
    g_object_get(speed, "speed", &value, nullptr);
    return value;
}

float speedDefault(GstElement *speed)
{
    GParamSpec *spec = g_object_class_find_property(G_OBJECT_GET_CLASS(speed), "speed");
    return G_PARAM_SPEC_FLOAT(spec)->default_value;
}

// The live GStreamer objects by type, as the leaks tracer counts them.
QMap<QString, int> liveObjectsByType()
{
    QMap<QString, int> counts;
    GList *tracers = gst_tracing_get_active_tracers();
    for (GList *item = tracers; item; item = item->next) {
        if (g_strcmp0(G_OBJECT_TYPE_NAME(item->data), "GstLeaksTracer") != 0)
            continue;
        GstStructure *info = nullptr;
        g_signal_emit_by_name(item->data, "get-live-objects", &info);
        const GValue *list = gst_structure_get_value(info, "live-objects-list");
        for (guint i = 0; i < gst_value_list_get_size(list); ++i) {
            const GstStructure *live = gst_value_get_structure(gst_value_list_get_value(list, i));
            const GValue *object = gst_structure_get_value(live, "object");
            ++counts[QString::fromUtf8(G_VALUE_TYPE_NAME(object))];
        }
        gst_structure_free(info);
        counts[QStringLiteral("(tracer)")] = 1;
    }
    g_list_free_full(tracers, gst_object_unref);
    return counts;
}

// A touch shows Close and a touch on it leaves the game, as the player does it.
bool touchClose(GameWindow &game)
{
    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(game.view, QPoint(20, 20)));
    QPushButton *close = GameViewProbe::closeButton(game.view);
    if (!QTest::qWaitFor([close] { return close->isVisible(); }))
        return false;
    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(close, close->rect().center()));
    return true;
}

// What the leaks tracer reports as still alive when GStreamer shuts down.
QStringList &aliveAtShutdown()
{
    static QStringList objects;
    return objects;
}

void keepAliveRecords(GstDebugCategory *category, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                      GstDebugMessage *message, gpointer)
{
    const gchar *text = gst_debug_message_get(message);
    if (g_strcmp0(gst_debug_category_get_name(category), "GST_TRACER") == 0 && g_str_has_prefix(text, "object-alive"))
        aliveAtShutdown().append(QString::fromUtf8(text));
}

// One race with the committed engine sound, run for a moment and left by Close.
void raceAndClose()
{
    GameWindow game(true, 1, CarSettings(), engineFrom(committedEngine));
    QVERIFY(game.waitUntilRunning());
    QTest::qWait(100);
    QVERIFY(QMetaObject::invokeMethod(game.view, "hideGame"));
    QTRY_VERIFY(game.window.isNull());
    QVERIFY(activeGameWidget == nullptr);
}

// GLib's warnings and criticals while it lives, whatever their domain: the property
// system's, GStreamer's and its plug-ins'.
class GlibWarnings
{
public:
    GlibWarnings()
    {
        texts().clear();
        previous = g_log_set_default_handler(&GlibWarnings::keep, nullptr);
    }
    ~GlibWarnings() { g_log_set_default_handler(previous, nullptr); }
    GlibWarnings(const GlibWarnings &) = delete;
    GlibWarnings &operator=(const GlibWarnings &) = delete;

    static QStringList &texts()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
    {
        if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
            texts().append(QString("%1: %2").arg(QString::fromUtf8(domain ? domain : "")).arg(QString::fromUtf8(message)));
    }
    GLogFunc previous = nullptr;
};

} // namespace

class EngineSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewBuildsTheEngineSoundAndStartsItBeforeTheFirstFrame();
    void rateIsTheDefaultUntilTheFirstUpdateThenFollowsTheTruck();
    void drivenBackwardsTheRateFollowsTheSpeedAndNothingIsPrinted();
    void rateChangeWaitsForNoBuffer();
    void rateChangesLandBetweenBuffers();
    void shortFileLoopsWithoutEnd();
    void missingElementIsReportedOnceAndTheRaceRunsSilently_data();
    void missingElementIsReportedOnceAndTheRaceRunsSilently();
    void audioOffBuildsNothingAndCloseOnlyCloses();
    void closingReleasesTheSoundAndTheNextGameHasItsOwn();
    void watchAfterTheViewIsGoneDoesNothing();
    void fiftyGamesLeaveNoGStreamerObjectsBehind();

private:
    QTemporaryDir scratch;
};

void EngineSoundTest::initTestCase()
{
    // Every GStreamer object is counted from the start, so that what races leave is seen.
    qputenv("GST_TRACERS", "leaks");
    gst_init(nullptr, nullptr);
    gst_debug_add_log_function(keepAliveRecords, nullptr, nullptr);
    gst_debug_set_threshold_for_name("GST_TRACER", GST_LEVEL_TRACE);
    QVERIFY(scratch.isValid());
}

// With every race gone, GStreamer shuts down, and the leaks tracer reports each object
// that is still alive.
void EngineSoundTest::cleanupTestCase()
{
    gst_deinit();
    QVERIFY2(aliveAtShutdown().isEmpty(), qPrintable(aliveAtShutdown().mid(0, 5).join("\n")));
}

void EngineSoundTest::viewBuildsTheEngineSoundAndStartsItBeforeTheFirstFrame()
{
    PrintCapture capture;
    PrintCapture::printed().clear();
    GameWindow game(true);
    GLWidget *view = game.view;
    QVERIFY(!GameViewProbe::tickTimer(view)->isActive());
    QCOMPARE(targetState(EngineSoundProbe::pipeline(view)), GST_STATE_PLAYING);

    gchar *location = nullptr;
    g_object_get(EngineSoundProbe::source(view), "location", &location, nullptr);
    // The installed file, from /opt/tarvola or the data folder (see test_soundfiles).
    QCOMPARE(QString::fromUtf8(location), QString::fromUtf8(installedSoundFile("engine.mp3")));
    g_free(location);
    QCOMPARE(QString::fromUtf8(GST_OBJECT_NAME(EngineSoundProbe::pipeline(view))), QStringLiteral("pipeline"));
    QCOMPARE(rowEndingAt(EngineSoundProbe::sink(view)),
             QStringList({"source2", "parse2", "decoder2", "convert12", "efekti2", "sink2"}));
    QStringList factories;
    for (GstElement *element : EngineSoundProbe::elements(view))
        factories << factoryOf(element);
    QCOMPARE(factories,
             QStringList({"filesrc", "mpegaudioparse", "mpg123audiodec", "audioconvert", "speed", "autoaudiosink"}));
    QCOMPARE(PrintCapture::count(noElement), 0);
}

// The rate is set every 2 s from the truck's speed at that moment; the check runs right
// after each update, in the same timer signal.
void EngineSoundTest::rateIsTheDefaultUntilTheFirstUpdateThenFollowsTheTruck()
{
    GameWindow game(true, 1, CarSettings(), engineFrom(committedEngine));
    GstElement *speed = EngineSoundProbe::speed(game.view);
    QCOMPARE(speedProperty(speed), speedDefault(speed));
    QCOMPARE(speedDefault(speed), 1.0f);

    struct Update { double kmh; float rate; };
    QVector<Update> updates;
    QTimer *rateTimer = GameViewProbe::rateTimer(game.view);
    QObject::connect(rateTimer, &QTimer::timeout, [&] {
        updates.append({GameViewProbe::vehicle(game.view)->getCurrentSpeedKmHour(), requestedPlaybackRate(speed)});
    });
    QVERIFY(game.waitUntilRunning());
    QVERIFY(updates.isEmpty());
    QCOMPARE(speedProperty(speed), speedDefault(speed));

    game.key(QEvent::KeyPress, Qt::Key_W, QStringLiteral("w"), false);
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= 3, 10000);
    game.key(QEvent::KeyRelease, Qt::Key_W, QStringLiteral("w"), false);

    const RateRange range = floatPropertyRange(speed, "speed");
    QCOMPARE(range.lowest, double(0.1f));
    QCOMPARE(range.highest, 40.0);
    for (const Update &update : updates)
        QCOMPARE(update.rate, float(engineRate(update.kmh, range)));
    // The truck is moving by the last update, even where slow frames hold the race back.
    QVERIFY2(updates.last().kmh > 3.0, qPrintable(QString::number(updates.last().kmh)));
    QVERIFY(updates.last().rate > 0.74f);
    qInfo("rates %.3f, %.3f, %.3f at %.1f, %.1f, %.1f km/h", updates[0].rate, updates[1].rate, updates[2].rate,
          updates[0].kmh, updates[1].kmh, updates[2].kmh);
}

// Rolling back down a slope faster than 54 km/h once put the rate below the element's
// range: every update printed a GLib warning and left the rate where it was.
void EngineSoundTest::drivenBackwardsTheRateFollowsTheSpeedAndNothingIsPrinted()
{
    GlibWarnings warnings;
    GameWindow game(true, 1, CarSettings(), engineFrom(committedEngine));
    GstElement *speed = EngineSoundProbe::speed(game.view);
    struct Update { double kmh; float rate; };
    QVector<Update> updates;
    QObject::connect(GameViewProbe::rateTimer(game.view), &QTimer::timeout, [&] {
        updates.append({GameViewProbe::vehicle(game.view)->getCurrentSpeedKmHour(), requestedPlaybackRate(speed)});
    });
    QVERIFY(game.waitUntilRunning());
    // Softpipe's frames under the sanitizers hold the push back for a quarter of a second
    // each, and the wheels' drag slows the truck meanwhile: there no frames after the first.
    QVERIFY(stopFramesWhereSoftpipeDraws(game.view));

    // Sent backwards along its heading at 100 km/h, and kept at it against the wheels' drag.
    QTimer push;
    QObject::connect(&push, &QTimer::timeout, [&] {
        btRigidBody *chassis = GameViewProbe::chassis(game.view);
        chassis->setLinearVelocity(-GameViewProbe::vehicle(game.view)->getForwardVector() * (100.0 / 3.6));
        chassis->activate();
    });
    // Three updates while it is pushed, after those of the truck dropping onto the track.
    const int beforePush = updates.size();
    push.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= beforePush + 3, 10000);
    push.stop();

    const QStringList printed = warnings.texts();
    QVERIFY2(printed.isEmpty(), qPrintable(QString("%1 warnings: %2").arg(printed.size()).arg(printed.mid(0, 3).join(" | "))));

    const RateRange range = floatPropertyRange(speed, "speed");
    int fastBackwards = 0;
    for (const Update &update : updates) {
        qInfo("%.1f km/h: rate %.3f", update.kmh, update.rate);
        QCOMPARE(update.rate, float(engineRate(update.kmh, range)));
        fastBackwards += update.kmh < -54.0 ? 1 : 0;
    }
    QVERIFY2(fastBackwards >= 2, qPrintable(QString::number(fastBackwards)));
}

// The rate changed as fast as the GUI thread can, while the speed element resamples long
// buffers on its streaming thread: every output is one rate's whole buffer. A change in the
// middle of a buffer shows as an output of a size in between, and writes past its end.
// A paused pipeline's sink holds its first buffer, and with it the stream lock of every pad
// before it: a rate change that waited for the lock would hang the game. It is taken up by
// the element's next buffer instead, once the sound plays on.
void EngineSoundTest::rateChangeWaitsForNoBuffer()
{
    GstElement *pipeline = gst_parse_launch("audiotestsrc ! audio/x-raw,format=F32LE,channels=1,rate=44100"
                                            " ! speed name=speed ! fakesink sync=true", nullptr);
    QVERIFY(pipeline);
    GstElement *speed = gst_bin_get_by_name(GST_BIN(pipeline), "speed");
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    QCOMPARE(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);

    setPlaybackRate(speed, 0.5f);
    QCOMPARE(requestedPlaybackRate(speed), 0.5f);
    QCOMPARE(speedProperty(speed), 1.0f);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QTRY_COMPARE(speedProperty(speed), 0.5f);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(speed);
    gst_object_unref(pipeline);
}

void EngineSoundTest::rateChangesLandBetweenBuffers()
{
    const int frames = 200000;
    GstElement *pipeline = gst_parse_launch(
        QByteArray("audiotestsrc num-buffers=40 samplesperbuffer=" + QByteArray::number(frames)
                   + " ! audio/x-raw,format=F32LE,channels=1,rate=44100 ! speed name=speed"
                     " ! fakesink name=out signal-handoffs=true sync=false").constData(),
        nullptr);
    QVERIFY(pipeline);
    GstElement *speed = gst_bin_get_by_name(GST_BIN(pipeline), "speed");
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    struct Outputs {
        std::mutex lock;
        std::vector<gsize> frames;
    } outputs;
    g_signal_connect(out, "handoff", G_CALLBACK(+[](GstElement *, GstBuffer *buffer, GstPad *, gpointer user) {
        auto *seen = static_cast<Outputs *>(user);
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->frames.push_back(gst_buffer_get_size(buffer) / sizeof(float));
    }), &outputs);

    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bool slow = false;
    GstMessage *end = nullptr;
    while (!(end = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))) {
        setPlaybackRate(speed, slow ? 0.5f : 1.0f);
        slow = !slow;
    }
    const bool reachedTheEnd = GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    gst_message_unref(end);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(out);
    gst_object_unref(speed);
    gst_object_unref(pipeline);
    QVERIFY(reachedTheEnd);

    int between = 0;
    for (gsize made : outputs.frames)
        if (std::abs(double(made) - frames) > 1 && std::abs(double(made) - 2.0 * frames) > 1)
            ++between;
    QCOMPARE(int(outputs.frames.size()), 40);
    QVERIFY2(between == 0, qPrintable(QString("%1 of 40 outputs made at more than one rate").arg(between)));
}

// Half a second of sound: after the first update the truck at rest plays it at 0.7, and it
// still ends every 0.7 s or so.
void EngineSoundTest::shortFileLoopsWithoutEnd()
{
    const QByteArray path = scratch.filePath(QStringLiteral("half a second.mp3")).toUtf8();
    QVERIFY(writeShortMp3(QString::fromUtf8(path), 0.5));
    GameWindow game(true, 1, CarSettings(), engineFrom(path.constData()));
    QVERIFY(game.waitUntilRunning());
    // The race draws as it does: softpipe's frames (the sanitizer build's) take a quarter of
    // a second each under the sanitizers, back to back, and the loop goes on without them.
    // Counted from the sound's start: the pipeline's first preroll is not the loop's concern.
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(EngineSoundProbe::pipeline(game.view)) > 0.0, 10000);
    const QVector<qint64> restarts = restartsWithin(EngineSoundProbe::pipeline(game.view), 5000);
    qInfo("%s", qPrintable(restartText(restarts)));
    QVERIFY2(restarts.size() >= 3, qPrintable(restartText(restarts)));
    QCOMPARE(targetState(EngineSoundProbe::pipeline(game.view)), GST_STATE_PLAYING);
}

void EngineSoundTest::missingElementIsReportedOnceAndTheRaceRunsSilently_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("messages");
    // In the order of EngineSoundFactories' factories after the location.
    QTest::newRow("audio sink, not reported") << 0 << 0;
    QTest::newRow("file source") << 1 << 1;
    QTest::newRow("decoder") << 2 << 1;
    QTest::newRow("converter") << 3 << 1;
    QTest::newRow("speed") << 4 << 1;
    QTest::newRow("parser") << 5 << 1;
}

void EngineSoundTest::missingElementIsReportedOnceAndTheRaceRunsSilently()
{
    QFETCH(int, missing);
    QFETCH(int, messages);
    EngineSoundFactories parts = engineFrom(committedEngine);
    const char **factories[] = {&parts.sink, &parts.source, &parts.decoder, &parts.converter, &parts.speed, &parts.parser};
    *factories[missing] = "nosuchplugin";

    PrintCapture capture;
    PrintCapture::printed().clear();
    std::unique_ptr<GameWindow> game(new GameWindow(true, 1, CarSettings(), parts));
    std::vector<std::unique_ptr<Released>> elements;
    for (GstElement *element : EngineSoundProbe::elements(game->view))
        elements.emplace_back(new Released(element));
    Released pipeline(EngineSoundProbe::pipeline(game->view));

    QVERIFY(game->waitUntilRunning());
    game->key(QEvent::KeyPress, Qt::Key_W, QStringLiteral("w"), false);
    QSignalSpy updates(GameViewProbe::rateTimer(game->view), &QTimer::timeout);
    QVERIFY(updates.wait(5000));
    QTRY_VERIFY(GameViewProbe::vehicle(game->view)->getCurrentSpeedKmHour() > 5.0);
    QCOMPARE(PrintCapture::count(noElement), messages);

    game.reset();
    QTRY_VERIFY(pipeline.gone());
    for (const auto &element : elements)
        QVERIFY(element->gone());
}

void EngineSoundTest::audioOffBuildsNothingAndCloseOnlyCloses()
{
    PrintCapture capture;
    PrintCapture::printed().clear();
    GameWindow game(false, 1, CarSettings(), engineFrom(committedEngine));
    QVERIFY(EngineSoundProbe::pipeline(game.view) == nullptr);
    QVERIFY(EngineSoundProbe::bus(game.view) == nullptr);
    for (GstElement *element : EngineSoundProbe::elements(game.view))
        QVERIFY(element == nullptr);

    QSignalSpy updates(GameViewProbe::rateTimer(game.view), &QTimer::timeout);
    QVERIFY(game.waitUntilRunning());
    QVERIFY(!updates.wait(2500));
    QVERIFY(!GameViewProbe::rateTimer(game.view)->isActive());

    QVERIFY(touchClose(game));
    QTRY_VERIFY(game.window.isNull());
    QVERIFY(PrintCapture::printed().isEmpty());
}

void EngineSoundTest::closingReleasesTheSoundAndTheNextGameHasItsOwn()
{
    GameWindow first(true, 1, CarSettings(), engineFrom(committedEngine));
    QCOMPARE(activeGameWidget, first.view);
    GstElement *firstPipeline = EngineSoundProbe::pipeline(first.view);
    Released pipeline(firstPipeline), bus(EngineSoundProbe::bus(first.view));
    std::vector<std::unique_ptr<Released>> elements;
    for (GstElement *element : EngineSoundProbe::elements(first.view))
        elements.emplace_back(new Released(element));
    QVERIFY(first.waitUntilRunning());
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(firstPipeline) > 0.1, 10000);

    // Close stops the sound at once; the view and its pipeline go when the window does.
    QVERIFY(touchClose(first));
    if (!first.window.isNull())
        QCOMPARE(GST_STATE(firstPipeline), GST_STATE_NULL);
    QTRY_VERIFY(first.window.isNull());
    QVERIFY(activeGameWidget == nullptr);
    QVERIFY(pipeline.gone());
    QVERIFY(bus.gone());
    for (const auto &element : elements)
        QVERIFY(element->gone());

    GameWindow second(true, 1, CarSettings(), engineFrom(committedEngine));
    QCOMPARE(activeGameWidget, second.view);
    QVERIFY(EngineSoundProbe::pipeline(second.view) != nullptr);
    QVERIFY(second.waitUntilRunning());
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(EngineSoundProbe::pipeline(second.view)) > 0.1, 10000);
}

// A message already on its way when the view went is handled without a view.
void EngineSoundTest::watchAfterTheViewIsGoneDoesNothing()
{
    QVERIFY(activeGameWidget == nullptr);
    PrintCapture capture;
    PrintCapture::printed().clear();
    GstMessage *eos = gst_message_new_eos(nullptr);
    QCOMPARE(EngineSoundProbe::watch(eos), int(TRUE));
    gst_message_unref(eos);
    GError *error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "gone");
    GstMessage *failure = gst_message_new_error(nullptr, error, "after the view");
    g_error_free(error);
    QCOMPARE(EngineSoundProbe::watch(failure), int(TRUE));
    gst_message_unref(failure);
    QVERIFY(PrintCapture::printed().isEmpty());
}

// Fifty races with the engine sound in one process: none leaves a GStreamer object behind.
// The leaks tracer counts the live objects; bench_enginesound shows the resident size.
void EngineSoundTest::fiftyGamesLeaveNoGStreamerObjectsBehind()
{
    for (int i = 0; i < 5; ++i)
        raceAndClose();
    const QMap<QString, int> before = liveObjectsByType();
    QVERIFY2(before.contains(QStringLiteral("(tracer)")), "the leaks tracer is not running");
    for (int i = 0; i < 50; ++i) {
        raceAndClose();
        if (QTest::currentTestFailed())
            return;
    }

    const QMap<QString, int> after = liveObjectsByType();
    QStringList grown;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (it.value() > before.value(it.key()))
            grown << QString("%1: %2 -> %3").arg(it.key()).arg(before.value(it.key())).arg(it.value());
    QVERIFY2(grown.isEmpty(), qPrintable(grown.join(", ")));
}

QTEST_MAIN(EngineSoundTest)
#include "test_enginesound.moc"
