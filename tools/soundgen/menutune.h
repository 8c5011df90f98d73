#ifndef MENUTUNE_H
#define MENUTUNE_H

#include "loopbuffer.h"

#include <string>
#include <vector>

// The menu's music: an original, cheerful tune in C major at 150 beats a minute, 32 bars
// of stereo with lead, bass, chords, arpeggio and drums. It ends on G so that the rewind at
// end of stream lands on the home chord of its first bar.
namespace MenuTune {

constexpr int sampleRate = 44100;
// At 150 beats a minute a sixteenth note is exactly 4410 frames.
constexpr long sixteenth = 4410;
constexpr long bar = 16 * sixteenth;
constexpr int bars = 32;
constexpr long loopFrames = bars * bar;

// A note name such as "c5", "f#4" or "bb3" as a MIDI note number (c4 = 60); -1 if the text
// is not a note.
int noteNumber(const std::string &name);

// One part written as eighth-note steps: a note name starts a note, "-" holds it, "." is a
// rest and "|" only separates bars. Returns (start step, length in steps, note) triples.
struct ScoreNote { int step; int steps; int midi; };
std::vector<ScoreNote> parseSteps(const std::string &text);

LoopBuffer synthesize();

}

#endif
