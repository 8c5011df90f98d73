#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace {

const double twoPi = 4.0 * std::acos(0.0);
const int tableSize = 2048;
const double highestHarmonic = 16000.0;

double envelopeAt(const Instruments::Envelope &e, double t, double noteEnd)
{
    auto held = [&e](double s) {
        if (s < e.attack)
            return s / e.attack;
        return e.sustain + (1.0 - e.sustain) * std::exp(-(s - e.attack) / e.decay);
    };
    if (t < noteEnd)
        return held(t);
    return held(noteEnd) * std::exp(-(t - noteEnd) / e.release);
}

// Equal-power panning.
void panGains(float pan, float &left, float &right)
{
    const double angle = (double(pan) + 1.0) * twoPi / 8.0;
    left = float(std::cos(angle));
    right = float(std::sin(angle));
}

}

double Instruments::midiFrequency(int note)
{
    return 440.0 * std::pow(2.0, double(note - 69) / 12.0);
}

double Instruments::squareLead(int k)
{
    // Odd harmonics of a square with a little of the even ones, a pulse wave's colour.
    return (k % 2 ? 1.0 : 0.28) / double(k);
}

double Instruments::sawBass(int k)
{
    return std::pow(double(k), -1.35);
}

double Instruments::softTriangle(int k)
{
    return k % 2 ? 1.0 / double(k * k) : 0.05 / double(k * k);
}

const std::vector<float> &Instruments::Wavetables::table(Timbre timbre, int note)
{
    auto key = std::make_pair(timbre, note);
    auto found = tables.find(key);
    if (found != tables.end())
        return found->second;
    const int harmonics = std::max(1, int(highestHarmonic / midiFrequency(note + 1)));
    std::vector<float> cycle(tableSize + 1, 0.0f);
    double peak = 0.0;
    for (int i = 0; i < tableSize; ++i) {
        double v = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            v += timbre(k) * std::sin(twoPi * k * i / tableSize);
        cycle[std::size_t(i)] = float(v);
        peak = std::max(peak, std::fabs(v));
    }
    for (float &s : cycle)
        s = float(s / peak);
    cycle[tableSize] = cycle[0];
    return tables.emplace(key, std::move(cycle)).first->second;
}

void Instruments::addTone(LoopBuffer &loop, Wavetables &tables, Timbre timbre, const Envelope &envelope,
                          const Note &note)
{
    const std::vector<float> &cycle = tables.table(timbre, note.midi);
    const double frequency = midiFrequency(note.midi) * std::pow(2.0, note.detuneCents / 1200.0);
    const double noteEnd = double(note.length) / sampleRate;
    const long frames = note.length + long(envelope.release * 7.0 * sampleRate);
    float left = 0.0f;
    float right = 0.0f;
    panGains(note.pan, left, right);
    double phase = 0.0;
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        // Vibrato sets in after the note has sounded for a moment, as a player's would.
        const double vibrato = note.vibratoCents * std::min(1.0, std::max(0.0, (t - 0.15) / 0.2))
                               * std::sin(twoPi * 5.5 * t);
        phase += frequency * std::pow(2.0, vibrato / 1200.0) / sampleRate;
        phase -= std::floor(phase);
        const double x = phase * tableSize;
        const int j = int(x);
        const double frac = x - j;
        const double wave = cycle[std::size_t(j)] * (1.0 - frac) + cycle[std::size_t(j) + 1] * frac;
        const float v = float(wave * envelopeAt(envelope, t, noteEnd) * note.gain);
        loop.add(note.start + i, 0, v * left);
        loop.add(note.start + i, 1, v * right);
    }
}

void Instruments::addKick(LoopBuffer &loop, long at, float gain)
{
    // A sine whose pitch falls from 140 to 55 Hz: the thump of a bass drum, kept above what
    // a handset's small speaker cannot play anyway.
    const long frames = long(0.45 * sampleRate);
    double phase = 0.0;
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        const double frequency = 55.0 + 85.0 * std::exp(-t / 0.035);
        phase += frequency / sampleRate;
        const double attack = std::min(1.0, t / 0.001);
        const double v = attack * std::exp(-t / 0.11) * std::sin(twoPi * phase);
        loop.add(at + i, 0, float(gain * v));
        loop.add(at + i, 1, float(gain * v));
    }
}

void Instruments::addSnare(LoopBuffer &loop, long at, float gain, Prng &noise)
{
    const long frames = long(0.3 * sampleRate);
    float lowpassed = 0.0f;
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        const float white = noise.bipolar();
        lowpassed += 0.55f * (white - lowpassed);
        const double rattle = std::exp(-t / 0.055) * double(lowpassed);
        const double shell = 0.6 * std::exp(-t / 0.03) * std::sin(twoPi * 190.0 * t);
        const double attack = std::min(1.0, t / 0.0008);
        const float v = float(gain * attack * (rattle + shell));
        loop.add(at + i, 0, v * 0.95f);
        loop.add(at + i, 1, v);
    }
}

void Instruments::addHat(LoopBuffer &loop, long at, float gain, bool open, Prng &noise)
{
    const double decay = open ? 0.12 : 0.022;
    const long frames = long(decay * 7.0 * sampleRate);
    float previous = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    panGains(0.3f, left, right);
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        const float white = noise.bipolar();
        // The difference of successive noise samples keeps only the hiss.
        const double v = gain * std::exp(-t / decay) * double(white - previous) * 0.5;
        previous = white;
        loop.add(at + i, 0, float(v) * left);
        loop.add(at + i, 1, float(v) * right);
    }
}

void Instruments::addCrash(LoopBuffer &loop, long at, float gain, Prng &noise)
{
    const long frames = long(1.6 * sampleRate);
    float previous[2] = {0.0f, 0.0f};
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        const double level = gain * std::min(1.0, t / 0.002) * std::exp(-t / 0.5) * 0.5;
        for (int c = 0; c < 2; ++c) {
            const float white = noise.bipolar();
            loop.add(at + i, c, float(level * double(white - previous[c])));
            previous[c] = white;
        }
    }
}
