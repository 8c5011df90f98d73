// What the engine sound costs a race and whether races with it leave anything behind:
// races with audio on (the committed engine sound) and, as the baseline in the same run,
// with audio off, each opened, run for 0.1 s and closed. Prints the time per race of both
// and their ratio, and the resident size after the sounding races against the size after
// a warm-up.
//   bench_enginesound [races]
#include "onerace.h"
#include "resident.h"

#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>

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
    return 0;
}
