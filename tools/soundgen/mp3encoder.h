#ifndef MP3ENCODER_H
#define MP3ENCODER_H

#include <cstdint>
#include <string>
#include <vector>

// Encodes 16-bit interleaved samples at 44.1 kHz with GStreamer's lamemp3enc in VBR mode
// (quality 0 best .. 9). Returns the bare MP3 frames, or nothing and a reason.
std::vector<unsigned char> encodeMp3(const std::vector<std::int16_t> &pcm, int channels, float quality,
                                     std::string *error);

// LAME starts its output 576 samples late; the decoder's own 529 come on top.
constexpr int lameEncoderDelay = 576;

#endif
