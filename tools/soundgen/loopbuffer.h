#ifndef LOOPBUFFER_H
#define LOOPBUFFER_H

#include <cstdint>
#include <vector>

// The audio of one loop as interleaved float frames. Writes wrap around the end, so a note
// or a firing pulse that rings past the end of the loop carries on at its start and the
// loop is seamless by construction.
class LoopBuffer
{
public:
    LoopBuffer(int channels, long frames);

    int channels() const { return channelCount; }
    long frames() const { return frameCount; }

    void add(long frame, int channel, float value);
    float at(long frame, int channel) const;

    // Adds another loop of the same shape, delayed and scaled, e.g. an echo.
    void mixIn(const LoopBuffer &other, long delay, int fromChannel, int toChannel, float gain);

    void removeDc();
    void normalizePeak(float peak);

    // Brings the signal smoothly down to silence at the end of the loop and up from it at
    // the start. The game rewinds at end of stream, and the audio sink plays a moment of
    // silence before the first frames come again; meeting that silence at zero and without
    // slope avoids a click.
    void quietJoin(long fadeOutFrames, long fadeInFrames);

    // 16-bit interleaved samples of count frames starting at firstFrame (which may be
    // negative or run past the end: the loop is read around).
    std::vector<std::int16_t> toPcm16(long firstFrame, long count) const;

private:
    long wrap(long frame) const;

    int channelCount;
    long frameCount;
    std::vector<float> samples;
};

#endif
