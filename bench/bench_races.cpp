// Whether races leave anything behind: each opens a game window as "Apply" does, lets the
// race tick and draw for a moment, and closes it again. Prints the time per race and the
// resident size after many races against the size after a few, in the same run.
//   bench_races [races]
#include "onerace.h"
#include "resident.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int races = argc > 1 ? std::max(20, std::atoi(argv[1])) : 110;
    const int warmUp = 10;

    const long firstRace = oneRace(1);
    for (int i = 1; i < warmUp; ++i)
        oneRace(1 + i % 3);
    const long baseline = residentKiB();

    QElapsedTimer clock;
    clock.start();
    long lastRace = 0;
    for (int i = warmUp; i < races; ++i)
        lastRace = oneRace(1 + i % 3);
    const double perRace = double(clock.elapsed()) / (races - warmUp);
    const long after = residentKiB();

    std::printf("races opened, run for 0.1 s and closed: %d after %d to warm up\n", races - warmUp, warmUp);
    std::printf("time per race, 100 ms of it racing: %.1f ms\n", perRace);
    std::printf("resident size: %ld KiB after the warm-up, %ld KiB at the end, ratio %.3f\n",
                baseline, after, double(after) / double(baseline));
    std::printf("resident size in a race: %ld KiB in the first, %ld KiB in the last\n", firstRace, lastRace);
    return 0;
}
