#include "enginedrone.h"

#include "prng.h"

#include <cmath>

namespace {

const double twoPi = 4.0 * std::acos(0.0);

// The first firing comes 3 ms after the join, once the fade in of the join is over, so the
// sound restarts on a firing rather than in the middle of one.
const long firstFiring = 132;
const long joinFadeOut = 265;
const long joinFadeIn = 110;

// A cross-plane V8's two banks fire unevenly into their exhausts, which gives the burble:
// each cylinder has its own strength and a slight offset from the even firing grid.
const float cylinderGain[EngineDrone::cylinders] = {1.0f, 0.78f, 0.92f, 0.74f, 0.96f, 0.83f, 0.88f, 0.76f};
const int cylinderOffset[EngineDrone::cylinders] = {0, 14, -6, 19, 3, -11, 8, 22};

// One combustion pulse as heard at the tailpipe: the exhaust's low boom, the body's
// resonance, a short bark and a burst of noise, all decaying within a few milliseconds.
void addFiring(LoopBuffer &loop, long at, float gain, float tune, Prng &noise)
{
    const long length = 2400;
    float lowpassed = 0.0f;
    float slower = 0.0f;
    for (long i = 0; i < length; ++i) {
        const double t = double(i) / EngineDrone::sampleRate;
        const double attack = 1.0 - std::exp(-t / 0.0004);
        const double boom = std::exp(-t / 0.007) * std::sin(twoPi * 104.0 * tune * t);
        const double body = 0.5 * std::exp(-t / 0.004) * std::sin(twoPi * 236.0 * tune * t + 0.5);
        const double bark = 0.3 * std::exp(-t / 0.0015) * std::sin(twoPi * 760.0 * tune * t);
        // Band-passed noise: a fast low-pass minus a slow one.
        lowpassed += 0.30f * (noise.bipolar() - lowpassed);
        slower += 0.04f * (lowpassed - slower);
        const double crackle = 1.1 * std::exp(-t / 0.003) * double(lowpassed - slower);
        loop.add(at + i, 0, float(gain * attack * (boom + body + bark + crackle)));
    }
}

// The steady part under the pulses: the firing frequency, its second harmonic and the
// half order that the uneven banks add, all whole multiples of the engine cycle.
void addDrone(LoopBuffer &loop)
{
    const long cycle = EngineDrone::firingPeriod * EngineDrone::cylinders;
    struct Partial { int order; double amplitude; double phase; };
    const Partial partials[] = {
        {4, 0.10, 0.3}, {8, 0.22, 0.0}, {12, 0.05, 1.1}, {16, 0.11, 2.0}, {24, 0.04, 0.7},
    };
    for (long i = 0; i < loop.frames(); ++i) {
        const double x = double((i - firstFiring) % cycle + cycle) / double(cycle);
        double v = 0.0;
        for (const Partial &p : partials)
            v += p.amplitude * std::sin(twoPi * p.order * x + p.phase);
        loop.add(i, 0, float(v));
    }
}

// The intake's hiss, low-passed noise that swells with each firing. The filter runs twice
// around the loop so that its state at the start is the one the end leaves.
void addIntakeHiss(LoopBuffer &loop, Prng &noise)
{
    std::vector<float> white(std::size_t(loop.frames()));
    for (float &w : white)
        w = noise.bipolar();
    float state = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = 0; i < loop.frames(); ++i) {
            state += 0.18f * (white[std::size_t(i)] - state);
            if (pass == 1) {
                const long sinceFiring = ((i - firstFiring) % EngineDrone::firingPeriod + EngineDrone::firingPeriod)
                                         % EngineDrone::firingPeriod;
                const double swell = 0.4 + 0.6 * std::exp(-double(sinceFiring) / 180.0);
                loop.add(i, 0, float(0.08 * swell * state));
            }
        }
    }
}

}

LoopBuffer EngineDrone::synthesize()
{
    LoopBuffer loop(1, loopFrames);
    Prng noise(0x7a5701u);
    Prng variation(0x0e1e2u);
    const long firings = loopFrames / firingPeriod;
    for (long k = 0; k < firings; ++k) {
        const int cylinder = int(k % cylinders);
        // Combustion is never quite the same twice.
        const float gain = cylinderGain[cylinder] * (1.0f + 0.06f * variation.bipolar());
        const long jitter = long(std::lround(5.0f * variation.bipolar()));
        const float tune = 1.0f + 0.025f * float(cylinder % 3) + 0.01f * variation.bipolar();
        addFiring(loop, firstFiring + k * firingPeriod + cylinderOffset[cylinder] + jitter, gain, tune, noise);
    }
    addDrone(loop);
    addIntakeHiss(loop, noise);
    loop.removeDc();
    loop.normalizePeak(0.6f);
    loop.quietJoin(joinFadeOut, joinFadeIn);
    return loop;
}
