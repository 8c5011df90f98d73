// What the engine sound costs a race and whether races with it leave anything behind:
// races with audio on (the committed engine sound) and, as the baseline in the same run,
// with audio off, each opened, run for 0.1 s and closed. Prints the time per race of both
// and their ratio, and the resident size after the sounding races against the size after
// a warm-up. Then the loop points: the passes a half-second engine sound makes on the
// pipeline's clock while its owner's thread is blocked by frames of 250 ms back to back,
// against the passes it makes while the thread turns freely.
//   bench_enginesound [races]
#include "onerace.h"
#include "resident.h"
#include "soundcheck.h"

#include "sound/enginesound.h"

#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double millisecondsPerRace(int races, bool audio, const EngineSoundFactories &sound)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < races; ++i)
        oneRace(1 + i % 3, audio, sound);
    return double(clock.elapsed()) / races;
}

int noWatch(GstBus *, GstMessage *, void *)
{
    return TRUE;
}

GstPadProbeReturn countPassEnd(GstPad *, GstPadProbeInfo *info, gpointer count)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT_DONE)
        ++*static_cast<std::atomic<int> *>(count);
    return GST_PAD_PROBE_OK;
}

// The passes ended at the sink in the given time (each ends with a segment-done), the
// thread blocked for busyMs between turns of its event loop (none: turning freely).
int passesWithin(const char *location, int milliseconds, int busyMs)
{
    EngineSoundFactories parts;
    parts.location = location;
    parts.sink = "fakesink";
    EngineSound sound(parts, noWatch);
    g_object_set(sound.engineSink(), "sync", TRUE, nullptr);
    std::atomic<int> passes {0};
    GstPad *pad = gst_element_get_static_pad(sound.engineSink(), "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, countPassEnd, &passes, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(busyMs > 0 ? unsigned(busyMs) : 1u);
    }
    const int counted = passes;
    gst_object_unref(pad);
    return counted;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    const int races = argc > 1 ? std::max(20, std::atoi(argv[1])) / 4 * 4 : 200;
    const int warmUp = 20;
    EngineSoundFactories sound;
    sound.location = SOUNDS_DIR "/engine.mp3";

    millisecondsPerRace(warmUp, true, sound);
    const long baseline = residentKiB();
    // The sounding races in four parts, so that growth shows as a trend, not one figure.
    double sounding = 0.0;
    long quarters[4] = {};
    for (long &resident : quarters) {
        sounding += millisecondsPerRace(races / 4, true, sound) / 4;
        resident = residentKiB();
    }
    const long after = quarters[3];
    const double silent = millisecondsPerRace(races, false, sound);

    std::printf("races opened, run for 0.1 s and closed: %d with the engine sound after %d to warm up, %d without\n",
                races, warmUp, races);
    std::printf("time per race, 100 ms of it racing: %.1f ms with the engine sound, %.1f ms without, ratio %.3f\n",
                sounding, silent, sounding / silent);
    std::printf("resident size: %ld KiB after the warm-up; after each quarter of the sounding races %ld, %ld, %ld, "
                "%ld KiB; ratio at the end %.3f\n",
                baseline, quarters[0], quarters[1], quarters[2], quarters[3], double(after) / double(baseline));

    QTemporaryDir scratch;
    const QByteArray shortFile = scratch.filePath(QStringLiteral("half a second.mp3")).toUtf8();
    if (!scratch.isValid() || !writeShortMp3(QString::fromUtf8(shortFile), 0.5)) {
        std::printf("loop points: no short file could be written\n");
        return 1;
    }
    const int turning = passesWithin(shortFile.constData(), 6000, 0);
    const int blocked = passesWithin(shortFile.constData(), 6000, 250);
    std::printf("loop passes of a 0.5 s engine sound in 6 s on the pipeline's clock: %d with the thread turning "
                "freely, %d with it blocked by 250 ms frames back to back; ratio %.3f\n",
                turning, blocked, turning > 0 ? double(blocked) / turning : 0.0);
    return 0;
}
