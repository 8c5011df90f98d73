#include "gaplessheader.h"

#include <cstring>

namespace {

const int samplesPerFrame = 1152;
// 128 kbit/s at 44.1 kHz without the padding byte: 417 bytes, room for the whole header.
const std::size_t headerFrameSize = 417;
const int maxTwelveBits = 4095;

bool isMpeg1Layer3At44k(const unsigned char *h)
{
    return h[0] == 0xFF && (h[1] & 0xFE) == 0xFA && ((h[2] >> 2) & 3) == 0 && (h[2] >> 4) != 0
           && (h[2] >> 4) != 15;
}

void putBigEndian(unsigned char *at, unsigned long value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

}

std::vector<Mp3Frame> splitMp3Frames(const std::vector<unsigned char> &stream)
{
    static const int kbits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    std::vector<Mp3Frame> frames;
    std::size_t at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 4 || !isMpeg1Layer3At44k(&stream[at]) || (stream[at + 1] & 1) == 0)
            return {};
        const std::size_t size = std::size_t(144000 * kbits[stream[at + 2] >> 4] / 44100 + ((stream[at + 2] >> 1) & 1));
        if (stream.size() - at < size)
            return {};
        frames.push_back({at, size});
        at += size;
    }
    return frames;
}

unsigned crc16(const unsigned char *data, std::size_t size, unsigned crc)
{
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    }
    return crc & 0xFFFF;
}

std::vector<unsigned char> withGaplessHeader(const std::vector<unsigned char> &stream, const GaplessInfo &info,
                                             std::string *error)
{
    const std::vector<Mp3Frame> frames = splitMp3Frames(stream);
    if (frames.empty()) {
        *error = "the encoder's output is not a plain MPEG-1 Layer III stream at 44.1 kHz";
        return {};
    }
    const long decodable = long(frames.size()) * samplesPerFrame;
    const long padding = decodable - info.sampleCount - info.encoderDelay;
    if (info.encoderDelay < 0 || info.encoderDelay > maxTwelveBits || padding < 0 || padding > maxTwelveBits) {
        *error = "encoder delay " + std::to_string(info.encoderDelay) + " or padding " + std::to_string(padding)
                 + " does not fit the header's 12-bit fields";
        return {};
    }

    std::vector<unsigned char> out(headerFrameSize, 0);
    out.insert(out.end(), stream.begin(), stream.end());
    unsigned char *h = out.data();
    // The header frame copies the stream's version, channel mode and flags, so that the
    // parser sees one stream.
    h[0] = 0xFF;
    h[1] = stream[1];
    h[2] = static_cast<unsigned char>(0x90 | (stream[2] & 0x01));
    h[3] = stream[3];
    const bool mono = (stream[3] >> 6) == 3;
    unsigned char *x = h + 4 + (mono ? 17 : 32);

    bool constantRate = true;
    for (const Mp3Frame &f : frames)
        constantRate = constantRate && (stream[f.offset + 2] >> 4) == (stream[2] >> 4);
    std::memcpy(x, constantRate ? "Info" : "Xing", 4);
    putBigEndian(x + 4, 0x0F, 4);                 // frames, bytes, seek table and quality follow
    putBigEndian(x + 8, frames.size(), 4);        // audio frames, not counting this one
    putBigEndian(x + 12, out.size(), 4);
    // Seek table: for each percent of the duration, the position of its frame in 1/256 of
    // the file.
    for (int p = 0; p < 100; ++p) {
        const std::size_t frame = frames.size() * std::size_t(p) / 100;
        x[16 + p] = static_cast<unsigned char>((headerFrameSize + frames[frame].offset) * 256 / out.size());
    }
    putBigEndian(x + 116, 0, 4);

    unsigned char *lame = x + 120;
    std::memcpy(lame, "LAME3.100", 9);        // the libmp3lame behind lamemp3enc
    lame[9] = constantRate ? 0x01 : 0x04;     // tag revision 0; CBR or VBR
    lame[21] = static_cast<unsigned char>(info.encoderDelay >> 4);
    lame[22] = static_cast<unsigned char>(((info.encoderDelay & 0xF) << 4) | (padding >> 8));
    lame[23] = static_cast<unsigned char>(padding & 0xFF);
    putBigEndian(lame + 28, out.size(), 4);
    putBigEndian(lame + 32, crc16(stream.data(), stream.size()), 2);
    const std::size_t tagEnd = std::size_t(lame + 34 - h);
    putBigEndian(lame + 34, crc16(h, tagEnd), 2);
    return out;
}
