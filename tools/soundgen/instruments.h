#ifndef INSTRUMENTS_H
#define INSTRUMENTS_H

#include "loopbuffer.h"
#include "prng.h"

#include <map>
#include <vector>

// The menu tune's synthesizer voices. Tones are read from band-limited single-cycle tables
// (only harmonics below 16 kHz), so that high notes do not alias.
namespace Instruments {

constexpr int sampleRate = 44100;

double midiFrequency(int note);

// The relative strength of harmonic k (1, 2, ...) of a timbre.
typedef double (*Timbre)(int k);
double squareLead(int k);
double sawBass(int k);
double softTriangle(int k);

class Wavetables
{
public:
    const std::vector<float> &table(Timbre timbre, int note);

private:
    std::map<std::pair<Timbre, int>, std::vector<float>> tables;
};

struct Envelope {
    double attack;   // s to full level
    double decay;    // s time constant towards the sustain level
    double sustain;  // level held until the note's end
    double release;  // s time constant after the note's end
};

struct Note {
    long start;      // frame
    long length;     // frames until release
    int midi;
    float gain;
    float pan;       // -1 left .. 1 right
    float detuneCents;
    float vibratoCents;
};

void addTone(LoopBuffer &loop, Wavetables &tables, Timbre timbre, const Envelope &envelope, const Note &note);

void addKick(LoopBuffer &loop, long at, float gain);
void addSnare(LoopBuffer &loop, long at, float gain, Prng &noise);
void addHat(LoopBuffer &loop, long at, float gain, bool open, Prng &noise);
void addCrash(LoopBuffer &loop, long at, float gain, Prng &noise);

}

#endif
