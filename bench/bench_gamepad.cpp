// What reading the game controllers costs a race when none is plugged in: a 10 s race on
// the race's own clock, 60 ticks a second with "w" held, run with the controller layer and,
// as the baseline in the same run, with the view's layer taken away, the two taking turns.
// Once with the ticks and steps alone, where the layer's share shows most, and once with a
// frame each tick, as a player's race runs. Prints the CPU per simulated second of each and
// their ratio (the median over the rounds, and that of the totals), and the time that
// starting and stopping the layer adds to a race's opening and what one look for controllers
// costs the tick.
//   bench_gamepad [rounds]     rounds of the ticks alone (20); a quarter as many with frames
#include "race.h"

#include "device/gamepad.h"

#include <QApplication>
#include <QElapsedTimer>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// The process's CPU, every thread of it: the GL driver draws on threads of its own.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void holdW(Race &race)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QCoreApplication::sendEvent(race.view, &press);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Two races on the same track open side by side, one with the layer and one without, each
// run for 10 s in turns of a sixth of a second, so that whatever else the machine does
// falls on both alike. Gives the CPU per simulated second of each.
// Which of the two is built first changes the figures by about a per cent (where their
// memory falls), so the rounds take turns at that too.
std::pair<double, double> racePair(int track, bool frames, bool withFirst)
{
    const double seconds = 10.0;
    const int turns = 60;
    std::unique_ptr<Race> first = std::make_unique<Race>(track);
    std::unique_ptr<Race> second = std::make_unique<Race>(track);
    Race &with = withFirst ? *first : *second;
    Race &without = withFirst ? *second : *first;
    without.view->useGamepads(false);
    if (!with.start() || !without.start()) {
        std::fprintf(stderr, "the race did not start\n");
        std::exit(1);
    }
    holdW(with);
    holdW(without);
    double cpu[2] = {};
    Race *races[2] = {&with, &without};
    for (int turn = 0; turn < turns; ++turn) {
        for (int k = 0; k < 2; ++k) {
            const int i = (turn + k) % 2;
            const double before = cpuSeconds();
            for (int tick = 0; tick < int(seconds * 60) / turns; ++tick) {
                races[i]->run(1.0 / 60);
                if (frames)
                    races[i]->view->repaint();
            }
            cpu[i] += cpuSeconds() - before;
        }
    }
    return {cpu[0] / seconds, cpu[1] / seconds};
}

void compare(const char *what, int rounds, bool frames)
{
    std::vector<double> with, without, ratios;
    double sumWith = 0, sumWithout = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::pair<double, double> cpu = racePair(1 + round % 3, frames, round % 2 == 0);
        with.push_back(cpu.first);
        without.push_back(cpu.second);
        ratios.push_back(cpu.first / cpu.second);
        sumWith += cpu.first;
        sumWithout += cpu.second;
    }
    std::printf("%s, %d rounds: CPU per simulated second %.2f ms with the controller layer, %.2f ms without "
                "(medians); ratio %.3f (median of the rounds' ratios, which run from %.3f to %.3f), %.3f of the totals\n",
                what, rounds, median(with) * 1e3, median(without) * 1e3, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                sumWith / sumWithout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;

    const int openings = 20;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < openings; ++i)
        Gamepad pads;
    const double openMs = clock.nsecsElapsed() / 1e6 / openings;

    const int polls = 100000;
    double pollUs = 0;
    {
        Gamepad pads;
        std::vector<PadInputs> inputs;
        const double before = cpuSeconds();
        // Each on a new quarter second of the race's clock, so that every one asks SDL.
        for (int i = 0; i < polls; ++i)
            pads.poll(i * 250000000LL, inputs);
        pollUs = (cpuSeconds() - before) / polls * 1e6;
    }

    // One pair first, so that neither kind pays for the first race's loading.
    racePair(1, true, true);
    std::printf("10 s races on their own clock with \"w\" held, no controller plugged in, over the three tracks\n");
    compare("ticks and steps alone", rounds, false);
    compare("with a frame each tick", rounds / 4, true);
    std::printf("starting and stopping the controller layer: %.2f ms per race; one look for controllers (four a second while none is plugged in): %.2f us "
                "of CPU\n", openMs, pollUs);
    return 0;
}
