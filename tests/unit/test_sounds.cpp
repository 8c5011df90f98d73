// The game's two sound files, decoded the way the game decodes them (mpegaudioparse !
// mpg123audiodec) and rewound at end of stream the way its bus watches rewind them: their
// lengths, their levels, and whether the end meets the start without a click or a gap.
#include "sound_analysis.h"

#include "sound/clippedframes.h"

#include <gst/gst.h>

#include <QtTest>

#include <cmath>
#include <memory>
#include <mutex>

using SoundAnalysis::Pcm;

// Decodes each sound file twice through a GStreamer pipeline with a rewind between, and looks for
// faults in the samples. The pipeline's own thread hands over buffers, which are appended to the
// newest pass, while the test's thread waits on the bus, opens the next pass and seeks back to the
// start; a mutex guards what both touch. The fault finder is first tried on made-up waves with
// known faults, so that a clean result for the real files means something. A last table checks the
// clipping rule by itself.
Q_DECLARE_METATYPE(Pcm)

namespace {

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
typedef std::unique_ptr<GstElement, GstObjectUnref> ElementRef;
typedef std::unique_ptr<GstBus, GstObjectUnref> BusRef;

// One entry in passes for each run through the file, with the channels interleaved. A channel
// count of 0 means that the format has not been read yet.
struct DecodedPasses {
    int channels = 0;
    int rate = 0;
    std::vector<Pcm> passes;
    QString error;
    std::mutex lock;
};

void collect(GstElement *, GstBuffer *buffer, GstPad *pad, gpointer user)
{
    auto *decoded = static_cast<DecodedPasses *>(user);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    std::lock_guard<std::mutex> guard(decoded->lock);
    if (decoded->channels == 0) {
        if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
            const GstStructure *s = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(s, "channels", &decoded->channels);
            gst_structure_get_int(s, "rate", &decoded->rate);
            gst_caps_unref(caps);
        }
    }
    const auto *samples = reinterpret_cast<const std::int16_t *>(map.data);
    // The list must hold a pass before the first buffer comes, so decodeLooping adds one before it
    // connects this function. The reference is good only under the lock, as adding a pass can move
    // the others.
    Pcm &pass = decoded->passes.back();
    pass.insert(pass.end(), samples, samples + map.size / sizeof(std::int16_t));
    gst_buffer_unmap(buffer, &map);
}

// Plays the file to its end as often as asked, with the flushing seek to 0 that the game
// makes on end of stream, and keeps what each pass delivered.
void decodeLooping(const QString &path, int passCount, DecodedPasses *decoded)
{
    // The caps after audioconvert force the 16-bit interleaved samples that collect casts to. The
    // sink emits handoff only with signal-handoffs on, and sync=false lets the file run as fast as
    // it decodes.
    const QByteArray description = "filesrc location=\"" + path.toUtf8()
                                   + "\" ! mpegaudioparse ! mpg123audiodec name=decoder ! audioconvert"
                                     " ! audio/x-raw,format=S16LE,layout=interleaved"
                                     " ! fakesink name=out signal-handoffs=true sync=false";
    GError *parseError = nullptr;
    ElementRef pipeline(gst_parse_launch(description.constData(), &parseError));
    // The error is tested, not the pointer, because gst_parse_launch can report an error and still
    // return a partly built pipeline. No pass exists yet on this way out, so a caller must look at
    // the error first.
    if (parseError) {
        decoded->error = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        return;
    }
    ElementRef decoder(gst_bin_get_by_name(GST_BIN(pipeline.get()), "decoder"));
    // Done before the pipeline starts, so that it is in force for the first frames, where the
    // encoder's delay is trimmed.
    passWholeClippedFrames(decoder.get());
    ElementRef sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    decoded->passes.emplace_back();
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(collect), decoded);
    BusRef bus(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    for (;;) {
        GstMessage *message = gst_bus_timed_pop_filtered(bus.get(), GST_CLOCK_TIME_NONE,
                                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        // Noted now because the message is released before the loop decides whether to stop.
        const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        if (failed) {
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            decoded->error = QString::fromUtf8(error->message);
            g_error_free(error);
        }
        gst_message_unref(message);
        if (failed)
            break;
        {
            // End of stream is posted after the sink has had the pass's last buffer.
            std::lock_guard<std::mutex> guard(decoded->lock);
            // With two passes asked for, the first end of stream finds one, adds another and
            // seeks; the second finds two and stops. The count starts at 1, so passCount must be
            // at least 1.
            if (int(decoded->passes.size()) == passCount)
                break;
            // The new pass is opened before the seek: buffers flow again at once, and the first of
            // them would otherwise land in the old pass.
            decoded->passes.emplace_back();
        }
        gst_element_seek(pipeline.get(), 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, 0,
                         GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    }
    // Stops the streaming thread, so the caller can read the passes without the lock. An element
    // must also be in this state before its last reference goes.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// A sine of 441 Hz at half scale, the fixtures' signal.
Pcm sine(long frames)
{
    const double twoPi = 2.0 * std::acos(-1.0);
    Pcm pcm;
    // A period is 44100 / 441 = 100 frames, so 88200 frames are 882 whole periods, and 25 frames
    // more end a quarter of the way through one.
    for (long i = 0; i < frames; ++i)
        pcm.push_back(std::int16_t(std::lround(16384.0 * std::sin(twoPi * 441.0 * double(i) / 44100.0))));
    return pcm;
}

}

class SoundsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faultsAreFound_data();
    void faultsAreFound();
    void loopsCleanly_data();
    void loopsCleanly();
    void wholeClippedFramesKeepOneSample_data();
    void wholeClippedFramesKeepOneSample();
};

void SoundsTest::initTestCase()
{
    // QtTest calls initTestCase once before the other tests, and GStreamer must be initialised
    // before any pipeline is built.
    gst_init(nullptr, nullptr);
}

// The checks below pass only if they would notice what goes wrong with a looped MP3.
void SoundsTest::faultsAreFound_data()
{
    QTest::addColumn<Pcm>("pcm");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("gap");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<bool>("silent");

    QTest::newRow("whole periods join smoothly") << sine(88200) << false << false << false << false;
    // Ends at the top of a wave and starts again at zero.
    QTest::newRow("cut in mid-period clicks") << sine(88225) << true << false << false << false;
    // What the decoder's 1105 samples of start-up padding sound like when nobody trims them.
    Pcm primed(1105, 0);
    const Pcm body = sine(88200);
    // 1105 frames at 44100 a second are about 25 ms of silence at each join.
    primed.insert(primed.end(), body.begin(), body.end());
    QTest::newRow("untrimmed encoder delay is a gap") << primed << false << true << false << false;
    Pcm loud = sine(88200);
    // Tripled peaks reach 3 x 16384 = 49152 and are cut flat at 32767. The sum is done in int, as
    // it would not fit in 16 bits.
    for (std::int16_t &s : loud)
        s = std::int16_t(std::clamp(3 * int(s), -32768, 32767));
    QTest::newRow("overdriven wave clips") << loud << false << false << true << false;
    Pcm quiet = sine(88200);
    // The peak falls to 16384 / 64 = 256, which is 1/128 of full scale, or -42 dB.
    for (std::int16_t &s : quiet)
        s = std::int16_t(s / 64);
    QTest::newRow("-42 dBFS is silent") << quiet << false << false << false << true;
}

void SoundsTest::faultsAreFound()
{
    QFETCH(Pcm, pcm);
    const SoundAnalysis::LoopFaults faults = SoundAnalysis::findLoopFaults(pcm, 1, 44100);
    QTEST(faults.clickAtJoin, "click");
    QTEST(faults.silentGap, "gap");
    QTEST(faults.clipped, "clipped");
    QTEST(faults.silent, "silent");
}

void SoundsTest::loopsCleanly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    QTest::newRow("engine") << QStringLiteral(SOUNDS_DIR "/engine.mp3") << 2.0 << 4.0;
    QTest::newRow("menu music") << QStringLiteral(SOUNDS_DIR "/gamemusic.mp3") << 30.0 << 90.0;
}

void SoundsTest::loopsCleanly()
{
    QFETCH(QString, file);
    QFETCH(double, shortest);
    QFETCH(double, longest);

    // The decoder must not complain about the frames the gapless header clips whole.
    int complaints = 0;
    // GLib takes a plain function pointer, so the lambda captures nothing and gets the counter as
    // user data. The handler is removed right after decoding, because that pointer leads to a
    // local variable.
    const guint handler = g_log_set_handler(
        "GStreamer-Audio", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer count) { ++*static_cast<int *>(count); },
        &complaints);
    DecodedPasses decoded;
    decodeLooping(file, 2, &decoded);
    g_log_remove_handler("GStreamer-Audio", handler);
    QCOMPARE(complaints, 0);
    QVERIFY2(decoded.error.isEmpty(), qPrintable(decoded.error));
    QCOMPARE(int(decoded.passes.size()), 2);
    QVERIFY(decoded.channels > 0);
    const Pcm &first = decoded.passes[0];
    const Pcm &second = decoded.passes[1];

    const double seconds = double(SoundAnalysis::frameCount(first, decoded.channels)) / decoded.rate;
    QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds) + " s"));

    // The rewind must give the same samples again, the encoder's padding trimmed as before.
    QCOMPARE(second.size(), first.size());
    // Equal passes also mean that checking the first one for faults, as below, covers the second.
    QVERIFY(second == first);

    const SoundAnalysis::LoopFaults faults = SoundAnalysis::findLoopFaults(first, decoded.channels, decoded.rate);
    const double step = SoundAnalysis::joinStep(first, second, decoded.channels);
    const double typical = SoundAnalysis::typicalStep(first, decoded.channels);
    QVERIFY2(!faults.clickAtJoin,
             qPrintable(QString("join steps %1, typical step %2").arg(step).arg(typical)));
    QVERIFY2(!faults.silentGap,
             qPrintable(QString("%1 quiet frames").arg(SoundAnalysis::longestQuietRunAroundLoop(first, decoded.channels, 8))));
    QVERIFY2(!faults.clipped, qPrintable(QString("%1 clipped samples").arg(SoundAnalysis::clippedSamples(first))));
    QVERIFY2(!faults.silent, qPrintable(QString("level %1").arg(SoundAnalysis::rms(first))));
}

void SoundsTest::wholeClippedFramesKeepOneSample_data()
{
    // The rows keep a clipping that leaves at least one of the 1152 samples. Beyond that the total
    // is cut to 1151: 3000 at the start becomes 1151, and for 600 + 552 = 1152 the start gives
    // way, leaving 599 + 552.
    QTest::addColumn<quint64>("start");
    QTest::addColumn<quint64>("end");
    QTest::addColumn<quint64>("keptStart");
    QTest::addColumn<quint64>("keptEnd");
    QTest::newRow("unclipped") << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    QTest::newRow("part of the start") << quint64(1105) << quint64(0) << quint64(1105) << quint64(0);
    QTest::newRow("part of the end") << quint64(0) << quint64(527) << quint64(0) << quint64(527);
    QTest::newRow("all but one") << quint64(1151) << quint64(0) << quint64(1151) << quint64(0);
    QTest::newRow("the whole start") << quint64(1152) << quint64(0) << quint64(1151) << quint64(0);
    QTest::newRow("the whole end") << quint64(0) << quint64(1152) << quint64(0) << quint64(1151);
    QTest::newRow("more than the frame") << quint64(3000) << quint64(0) << quint64(1151) << quint64(0);
    QTest::newRow("both ends meet") << quint64(600) << quint64(552) << quint64(599) << quint64(552);
}

void SoundsTest::wholeClippedFramesKeepOneSample()
{
    QFETCH(quint64, start);
    QFETCH(quint64, end);
    const FrameClipping kept = clippingKeepingOneSample({start, end}, 1152);
    QTEST(quint64(kept.start), "keptStart");
    QTEST(quint64(kept.end), "keptEnd");
}

QTEST_GUILESS_MAIN(SoundsTest)
#include "test_sounds.moc"
