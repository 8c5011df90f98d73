#ifndef GAPLESSHEADER_H
#define GAPLESSHEADER_H

#include <cstddef>
#include <string>
#include <vector>

// The Xing/LAME header frame that tells a decoder how many samples at the start and the
// end of an MP3 stream are the encoder's padding. GStreamer's lamemp3enc writes bare
// frames; its mpegaudioparse (1.22) reads this header and trims the padding, so that the
// decoded stream is exactly the loop that was encoded.

struct Mp3Frame {
    std::size_t offset;
    std::size_t size;
};

// The frames of an MPEG-1 Layer III stream at 44.1 kHz without CRC, in order; empty if
// anything in the stream is not such a frame.
std::vector<Mp3Frame> splitMp3Frames(const std::vector<unsigned char> &stream);

// LAME's CRC-16 (polynomial 0x8005, bit-reversed, starting at zero).
unsigned crc16(const unsigned char *data, std::size_t size, unsigned crc = 0);

struct GaplessInfo {
    int encoderDelay;   // samples before the first wanted one, without the decoder's 529
    long sampleCount;   // wanted samples per channel
};

// The stream with a header frame in front. Fails (empty result and a reason) if the
// stream is not one the header can describe, or delay or padding do not fit its fields.
std::vector<unsigned char> withGaplessHeader(const std::vector<unsigned char> &stream, const GaplessInfo &info,
                                             std::string *error);

#endif
