#ifndef CLIPPEDFRAMES_H
#define CLIPPEDFRAMES_H

// The game's MP3 loops carry a gapless header: the encoder's delay and a lead-in of the
// loop's own end are clipped from the first frames, the padding from the last. Frames that
// are clipped whole reach the decoder with nothing left to give, and GStreamer 1.22's
// mpg123audiodec then asks for an empty output buffer and prints a critical warning, twice
// at every start of a sound. So such a frame goes in with one sample left, and that one
// sample is dropped as it comes out: the decoder never sees an empty frame, and the sink
// gets exactly the samples the header marks as the loop.
#include <gst/gst.h>

#include <cstdint>

// The clipping of a frame of `samples` samples, clipped by `start` at its start and `end`
// at its end, moved so that at least one sample is kept. Frames that keep one already are
// left as they are.
struct FrameClipping
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};
FrameClipping clippingKeepingOneSample(FrameClipping clipping, std::uint64_t samples);

// Puts both probes on the pads of `decoder` (nothing when it is null). The probes go with
// the pads, so the decoder's owner releases them with the pipeline.
void passWholeClippedFrames(GstElement *decoder);

#endif
