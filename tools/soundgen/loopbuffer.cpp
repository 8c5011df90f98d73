/*
 * Holds a loop as one flat run of interleaved samples and folds frame numbers back into it.
 * Mixing, the DC correction and the PCM export go through add and at, so their positions may lie
 * outside the loop. The fades index the samples directly and need lengths within it.
 */
#include "loopbuffer.h"

#include <algorithm>
#include <cmath>

LoopBuffer::LoopBuffer(int channels, long frames)
    : channelCount(channels), frameCount(frames), samples(std::size_t(channels) * std::size_t(frames), 0.0f)
{
}

long LoopBuffer::wrap(long frame) const
{
    // The remainder keeps the sign of frame: with 100 frames, -1 gives -1 and is then moved up to
    // 99. frameCount must not be zero.
    const long r = frame % frameCount;
    return r < 0 ? r + frameCount : r;
}

void LoopBuffer::add(long frame, int channel, float value)
{
    samples[std::size_t(wrap(frame)) * std::size_t(channelCount) + std::size_t(channel)] += value;
}

float LoopBuffer::at(long frame, int channel) const
{
    return samples[std::size_t(wrap(frame)) * std::size_t(channelCount) + std::size_t(channel)];
}

void LoopBuffer::mixIn(const LoopBuffer &other, long delay, int fromChannel, int toChannel, float gain)
{
    // other should be a separate buffer; a loop mixed into itself could read back samples already
    // added.
    for (long i = 0; i < frameCount; ++i)
        add(i + delay, toChannel, other.at(i, fromChannel) * gain);
}

void LoopBuffer::removeDc()
{
    for (int c = 0; c < channelCount; ++c) {
        double sum = 0.0;
        for (long i = 0; i < frameCount; ++i)
            sum += at(i, c);
        const float mean = float(sum / double(frameCount));
        for (long i = 0; i < frameCount; ++i)
            add(i, c, -mean);
    }
}

void LoopBuffer::normalizePeak(float peak)
{
    float highest = 0.0f;
    for (float s : samples)
        highest = std::max(highest, std::fabs(s));
    // A silent loop stays as it is, since the gain would divide by zero.
    if (highest <= 0.0f)
        return;
    const float gain = peak / highest;
    for (float &s : samples)
        s *= gain;
}

void LoopBuffer::quietJoin(long fadeOutFrames, long fadeInFrames)
{
    // A squared sine has zero value and zero slope at the join.
    const double halfPi = std::acos(0.0);
    for (long i = 0; i < fadeInFrames; ++i) {
        const double s = std::sin(halfPi * double(i) / double(fadeInFrames));
        for (int c = 0; c < channelCount; ++c)
            samples[std::size_t(i) * std::size_t(channelCount) + std::size_t(c)] *= float(s * s);
    }
    for (long i = 0; i < fadeOutFrames; ++i) {
        // Counted back from the last frame, which keeps a sliver of level (i + 1 = 1); the zero
        // falls on the frame after it, where the loop starts again.
        const double s = std::sin(halfPi * double(i + 1) / double(fadeOutFrames));
        const long frame = frameCount - 1 - i;
        for (int c = 0; c < channelCount; ++c)
            samples[std::size_t(frame) * std::size_t(channelCount) + std::size_t(c)] *= float(s * s);
    }
}

std::vector<std::int16_t> LoopBuffer::toPcm16(long firstFrame, long count) const
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(std::size_t(count) * std::size_t(channelCount));
    for (long i = 0; i < count; ++i) {
        for (int c = 0; c < channelCount; ++c) {
            const float v = std::clamp(at(firstFrame + i, c), -1.0f, 1.0f);
            pcm.push_back(std::int16_t(std::lround(v * 32767.0f)));
        }
    }
    return pcm;
}
