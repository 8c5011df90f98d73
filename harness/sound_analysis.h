#ifndef SOUND_ANALYSIS_H
#define SOUND_ANALYSIS_H

// What a listener would notice in a decoded sound that the game plays in a loop: a click
// where the end meets the start, a gap of silence there, clipping, or no sound at all.
// Samples are 16-bit and interleaved.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace SoundAnalysis {

typedef std::vector<std::int16_t> Pcm;

inline long frameCount(const Pcm &pcm, int channels)
{
    return long(pcm.size()) / channels;
}

inline double rms(const Pcm &pcm)
{
    double sum = 0.0;
    for (std::int16_t s : pcm)
        sum += double(s) * double(s);
    return pcm.empty() ? 0.0 : std::sqrt(sum / double(pcm.size())) / 32768.0;
}

// Samples at full scale: what a decoded MP3 holds where the signal was too loud.
inline long clippedSamples(const Pcm &pcm)
{
    return long(std::count_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return s >= 32767 || s <= -32767; }));
}

// The root mean square of the steps between neighbouring samples, over all channels: how
// far the signal typically moves from one sample to the next.
inline double typicalStep(const Pcm &pcm, int channels)
{
    double sum = 0.0;
    long n = 0;
    for (std::size_t i = std::size_t(channels); i < pcm.size(); ++i, ++n) {
        const double d = double(pcm[i]) - double(pcm[i - std::size_t(channels)]);
        sum += d * d;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The largest step, over the channels, from the last frame of one pass to the first of the
// next.
inline double joinStep(const Pcm &end, const Pcm &start, int channels)
{
    double step = 0.0;
    for (int c = 0; c < channels; ++c) {
        const double last = end[end.size() - std::size_t(channels) + std::size_t(c)];
        step = std::max(step, std::fabs(double(start[std::size_t(c)]) - last));
    }
    return step;
}

// Every channel of the frame within threshold of zero.
inline bool quietFrame(const Pcm &pcm, int channels, long frame, int threshold)
{
    for (int c = 0; c < channels; ++c) {
        if (std::abs(int(pcm[std::size_t(frame) * std::size_t(channels) + std::size_t(c)])) > threshold)
            return false;
    }
    return true;
}

// The longest run of frames with every channel within threshold of zero, counted around
// the loop so that silence at the end and at the start add up.
inline long longestQuietRunAroundLoop(const Pcm &pcm, int channels, int threshold)
{
    const long frames = frameCount(pcm, channels);
    long longest = 0;
    long run = 0;
    for (long f = 0; f < 2 * frames; ++f) {
        run = quietFrame(pcm, channels, f % frames, threshold) ? run + 1 : 0;
        longest = std::max(longest, std::min(run, frames));
    }
    return longest;
}

struct LoopFaults {
    bool clickAtJoin = false;
    bool silentGap = false;
    bool clipped = false;
    bool silent = false;
};

// A join that steps further than four typical steps is heard as a click (a sine's own
// steepest step is 1.4 typical ones); more than 5 ms below -72 dBFS, anywhere and across
// the join too, is heard as a gap.
inline LoopFaults findLoopFaults(const Pcm &pcm, int channels, int rate)
{
    LoopFaults faults;
    faults.clickAtJoin = joinStep(pcm, pcm, channels) > 4.0 * typicalStep(pcm, channels);
    faults.silentGap = longestQuietRunAroundLoop(pcm, channels, 8) > rate / 200;
    faults.clipped = clippedSamples(pcm) > 0;
    faults.silent = rms(pcm) < 0.02;
    return faults;
}

// Where a recording sounds: from its first frame that is not quiet to its last.
struct SoundingSpan {
    long first = 0;
    long frames = 0;
};

inline SoundingSpan soundingSpan(const Pcm &pcm, int channels, int threshold)
{
    const long frames = frameCount(pcm, channels);
    long first = 0;
    while (first < frames && quietFrame(pcm, channels, first, threshold))
        ++first;
    long last = frames - 1;
    while (last >= first && quietFrame(pcm, channels, last, threshold))
        --last;
    return {first, last - first + 1};
}

struct QuietRun {
    long start = 0;  // frames from the start of the recording
    long frames = 0;
};

// The runs of at least minFrames frames with every channel within threshold of zero,
// between the first and the last frame that is not quiet: in a recording of a sound, the
// silence before it starts and after it stops is no gap.
inline std::vector<QuietRun> quietRunsWithin(const Pcm &pcm, int channels, int threshold, long minFrames)
{
    const SoundingSpan span = soundingSpan(pcm, channels, threshold);
    std::vector<QuietRun> runs;
    long run = 0;
    for (long f = span.first; f < span.first + span.frames; ++f) {
        if (quietFrame(pcm, channels, f, threshold)) {
            ++run;
            continue;
        }
        if (run >= minFrames)
            runs.push_back({f - run, run});
        run = 0;
    }
    return runs;
}

inline long longestRun(const std::vector<QuietRun> &runs)
{
    long longest = 0;
    for (const QuietRun &run : runs)
        longest = std::max(longest, run.frames);
    return longest;
}

}

#endif
