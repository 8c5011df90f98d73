/*
 * Turns the score, kept as text, into a finished stereo loop. The melody string becomes timed
 * notes and the chord string a list of half-bar chords, which bass, pads and arpeggio all read, so
 * a chord changed there changes the three together. The melody is rendered into a buffer of its
 * own for the echo and mixed into the loop, and the other parts are added to the loop directly.
 * Positions are counted in eighths or sixteenths and become frames only when a tone is placed.
 * Levelling and the edge fades come after the last part.
 */
#include "menutune.h"

#include "instruments.h"
#include "prng.h"

#include <cctype>
#include <sstream>

using namespace Instruments;

namespace {

// Everything is placed 3 ms late, after the fade in of the join, so the first downbeat
// sounds whole on every pass of the loop.
const long offset = 132;
const long joinFadeOut = 265;
const long joinFadeIn = 110;
const long eighth = 2 * MenuTune::sixteenth;

// The melody, four sections of eight bars in eighth notes: an intro of drums, bass and
// chords, the tune, its answer, the tune again, and a turn-around that leads back home.
const char *const melody =
    ". . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . | "
    // A
    "g5 - e5 g5 c6 - b5 - | d6 - b5 g5 d5 - . . | e5 - a5 - c6 - b5 a5 | a5 - - f5 g5 a5 g5 f5 | "
    "e5 - g5 - c6 - e6 - | d6 - b5 - g5 - b5 d6 | c6 - a5 - b5 - d6 - | c6 - - - - - . . | "
    // B
    "c6 - - b5 a5 - e5 - | g5 - - a5 b5 - g5 - | a5 - c6 - f6 - e6 d6 | e6 - - - c6 - g5 - | "
    "f5 - a5 - d6 - c6 - | b5 - d6 - g6 - f6 - | e6 - d6 - c6 - b5 - | a5 - c6 - d6 - b5 - | "
    // A again
    "g5 - e5 g5 c6 - b5 - | d6 - b5 g5 d5 - . . | e5 - a5 - c6 - b5 a5 | a5 - - f5 g5 a5 g5 f5 | "
    "e5 - g5 - c6 - e6 - | d6 - b5 - g5 - b5 d6 | c6 - a5 - b5 - d6 - | c6 - - - g5 - e5 - | "
    // Turn-around
    "f5 - a5 - c6 - a5 - | g5 - b5 - d6 - b5 - | a5 - c6 - e6 - c6 - | d6 - - - b5 - . . ";

// One chord per half bar.
const char *const chords =
    "C C G G F F G G "
    "C C G G Am Am F F C C G G F G C C "
    "Am Am Em Em F F C C Dm Dm G G Em Am F G "
    "C C G G Am Am F F C C G G F G C C "
    "F F G G Am Am G G";

enum Section { Intro, Tune, Answer, TuneAgain, TurnAround };

// Maps a bar counted from 0 to its section; the bounds have to match the bar layout of the melody
// and chord strings. Bars 0 to 3 are Intro and 28 onwards TurnAround.
Section sectionOf(int barIndex)
{
    if (barIndex < 4)
        return Intro;
    if (barIndex < 12)
        return Tune;
    if (barIndex < 20)
        return Answer;
    if (barIndex < 28)
        return TuneAgain;
    return TurnAround;
}

struct Chord { int pitchClass; bool minor; };

// Expects a capital A to G, optionally followed by m, and does not check it: another first letter
// would index outside the table. "Am" gives pitch class 9, minor.
Chord parseChord(const std::string &name)
{
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7};
    return {classes[name[0] - 'A'], name.size() > 1 && name[1] == 'm'};
}

std::vector<Chord> halfBarChords()
{
    std::vector<Chord> list;
    std::istringstream in(chords);
    std::string name;
    while (in >> name)
        list.push_back(parseChord(name));
    return list;
}

// The note of the pitch class in [low, low + 11].
int inRange(int pitchClass, int low)
{
    // The remainder of a negative difference is negative, so 12 is added and the remainder taken
    // again. For F (5) above 55, -50 % 12 is -2, which becomes 10 and gives note 65.
    return low + ((pitchClass - low) % 12 + 12) % 12;
}

long stepFrame(long eighthStep)
{
    return offset + eighthStep * eighth;
}

void addMelody(LoopBuffer &loop, LoopBuffer &echoSend, Wavetables &tables)
{
    const Envelope lead = {0.006, 0.09, 0.7, 0.06};
    for (const MenuTune::ScoreNote &n : MenuTune::parseSteps(melody)) {
        const long start = stepFrame(n.step);
        // The release starts 600 frames before the next step, so that repeated notes are heard
        // apart: a one-step note is held for 8220 of its 8820 frames.
        const long length = n.steps * eighth - 600;
        // Only this voice goes to the echo buffer; the octave doubling below goes straight into
        // the loop and stays dry.
        addTone(echoSend, tables, squareLead, lead, {start, length, n.midi, 0.34f, 0.0f, 0.0f, 14.0f});
        // The tune's return is doubled an octave down for a fuller sound.
        if (sectionOf(n.step / 8) == TuneAgain)
            addTone(loop, tables, softTriangle, lead, {start, length, n.midi - 12, 0.16f, -0.2f, 3.0f, 0.0f});
    }
}

void addBass(LoopBuffer &loop, Wavetables &tables, const std::vector<Chord> &halves)
{
    // Root, root, octave, root: a driving eighth-note bass.
    const int pattern[4] = {0, 0, 12, 0};
    const Envelope pluck = {0.003, 0.12, 0.55, 0.03};
    for (long step = 0; step < MenuTune::bars * 8; ++step) {
        // Four eighths share one half-bar chord, so the 256 steps use 64 chords. The remainder
        // would repeat a shorter list from its start, but an empty one is not allowed.
        const Chord chord = halves[std::size_t(step / 4) % halves.size()];
        // Keeps roots within notes 36 to 47, so the octave in the pattern reaches 59 at the
        // highest.
        const int root = inRange(chord.pitchClass, 36);
        addTone(loop, tables, sawBass, pluck,
                {stepFrame(step), eighth - 900, root + pattern[step % 4], 0.30f, 0.0f, 0.0f, 0.0f});
    }
}

void addChords(LoopBuffer &loop, Wavetables &tables, const std::vector<Chord> &halves)
{
    const Envelope pad = {0.04, 0.4, 0.8, 0.12};
    for (std::size_t h = 0; h < halves.size(); ++h) {
        const int root = inRange(halves[h].pitchClass, 55);
        // Root, third and fifth, with the third 3 semitones up in minor and 4 in major: C gives
        // 60, 64, 67 and Am gives 57, 60, 64.
        const int tones[3] = {root, root + (halves[h].minor ? 3 : 4), root + 7};
        for (int tone : tones) {
            // The two sides slightly apart in pitch give the chords width.
            const long start = offset + long(h) * 4 * eighth;
            const long length = 4 * eighth - 1500;
            addTone(loop, tables, softTriangle, pad, {start, length, tone, 0.07f, -0.9f, -5.0f, 0.0f});
            addTone(loop, tables, softTriangle, pad, {start, length, tone, 0.07f, 0.9f, 5.0f, 0.0f});
        }
    }
}

void addArpeggio(LoopBuffer &loop, Wavetables &tables, const std::vector<Chord> &halves)
{
    const Envelope pluck = {0.002, 0.05, 0.2, 0.04};
    // s counts sixteenths, so s / 16 is the bar and s / 8 the half bar. The arpeggio rests while
    // the tune or its return plays.
    for (long s = 0; s < MenuTune::loopFrames / MenuTune::sixteenth; ++s) {
        const Section section = sectionOf(int(s / 16));
        if (section == Tune || section == TuneAgain)
            continue;
        const Chord chord = halves[std::size_t(s / 8) % halves.size()];
        const int root = inRange(chord.pitchClass, 72);
        const int tones[4] = {root, root + (chord.minor ? 3 : 4), root + 7, root + 12};
        addTone(loop, tables, squareLead, pluck,
                {offset + s * MenuTune::sixteenth, MenuTune::sixteenth / 2, tones[s % 4], 0.10f, -0.45f, 0.0f, 0.0f});
    }
}

void addDrums(LoopBuffer &loop, Prng &noise)
{
    // Sixteenth-note patterns: k kick, s snare, h closed hat, o open hat.
    const char *const groove = "k.h.s.h.k.hkh.o.";
    const char *const sparse = "k.h.h.h.k.h.h.h.";
    const char *const fill   = "k.h.s.h.k.hks.ss";
    const char *const roll   = "k.h.s.h.s.ssssss";
    // Each pattern needs 16 characters, as the inner loop reads that many. The fills close the
    // intro, the answer and the tune's return, and the roll leads from the last bar back to the
    // first. One noise generator serves the hits in turn, so whatever one draws shifts the noise
    // of those after it.
    for (int b = 0; b < MenuTune::bars; ++b) {
        const char *pattern = groove;
        if (b < 2)
            pattern = sparse;
        else if (b == 3 || b == 19 || b == 27)
            pattern = fill;
        else if (b == MenuTune::bars - 1)
            pattern = roll;
        for (int s = 0; s < 16; ++s) {
            const long at = offset + b * MenuTune::bar + s * MenuTune::sixteenth;
            // Notes on the beat a little louder than those between.
            const float accent = s % 4 == 0 ? 1.0f : 0.8f;
            switch (pattern[s]) {
            case 'k': addKick(loop, at, 0.62f); break;
            case 's': addSnare(loop, at, 0.42f * accent, noise); break;
            case 'h': addHat(loop, at, 0.22f * accent, false, noise); break;
            case 'o': addHat(loop, at, 0.18f, true, noise); break;
            default: break;
            }
        }
        // A crash marks the start of each section.
        if (b % 8 == 4 || b == 0)
            addCrash(loop, offset + b * MenuTune::bar, 0.32f, noise);
    }
}

}

int MenuTune::noteNumber(const std::string &name)
{
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7};
    // Two characters at least, so name[1] below exists.
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g')
        return -1;
    int note = classes[name[0] - 'a'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++note;
        // After the accidental i must point at the last character, a single octave digit. The
        // length is compared first, so "c#" is refused before name[i] is read. "bb3" gives 11 - 1
        // + 12 * 4 = 58.
        ++i;
    } else if (name[i] == 'b' && name.size() > 2) {
        --note;
        ++i;
    }
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return -1;
    return note + 12 * (name[i] - '0' + 1);
}

std::vector<MenuTune::ScoreNote> MenuTune::parseSteps(const std::string &text)
{
    std::vector<ScoreNote> notes;
    std::istringstream in(text);
    std::string token;
    int step = 0;
    // True while the last step belongs to a note. It keeps a "-" after a rest, or at the very
    // start, from lengthening an earlier note or touching an empty list.
    bool holding = false;
    while (in >> token) {
        if (token == "|")
            continue;
        if (token == "-") {
            if (holding)
                ++notes.back().steps;
        } else {
            // Any token that is no note, "." included, counts as a step of rest. "g5 - e5" gives
            // {0, 2, 79} and {2, 1, 76}.
            const int midi = noteNumber(token);
            holding = midi >= 0;
            if (holding)
                notes.push_back({step, 1, midi});
        }
        ++step;
    }
    return notes;
}

LoopBuffer MenuTune::synthesize()
{
    LoopBuffer loop(2, loopFrames);
    LoopBuffer lead(2, loopFrames);
    Wavetables tables;
    Prng noise(0x5eed1u);
    const std::vector<Chord> halves = halfBarChords();

    addMelody(loop, lead, tables);
    // The lead with a dotted-eighth echo that bounces between the sides.
    const long echo = 3 * sixteenth;
    // The repeats are taken from lead, not from loop, so the backing gets no echo. The left side
    // returns on the right after 13230 frames (0.3 s), the right on the left after 0.6 s.
    loop.mixIn(lead, 0, 0, 0, 1.0f);
    loop.mixIn(lead, 0, 1, 1, 1.0f);
    loop.mixIn(lead, echo, 0, 1, 0.28f);
    loop.mixIn(lead, 2 * echo, 1, 0, 0.14f);
    addBass(loop, tables, halves);
    addChords(loop, tables, halves);
    addArpeggio(loop, tables, halves);
    addDrums(loop, noise);

    // The order matters: removing DC shifts the samples and so the peak, and after the fades it
    // would lift the silent edges off zero again.
    loop.removeDc();
    loop.normalizePeak(0.7f);
    loop.quietJoin(joinFadeOut, joinFadeIn);
    return loop;
}
