// soundgen <outdir>: synthesizes the truck's engine drone and the menu music and writes
// them as engine.mp3 and gamemusic.mp3. The same program always writes the same files.
#include "enginedrone.h"
#include "gaplessheader.h"
#include "loopbuffer.h"
#include "menutune.h"
#include "mp3encoder.h"

#include <gst/gst.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The encoder is given a little of the loop's end before its start and a little of its
// start after its end, and the header marks those as padding. The frames at both edges of
// the decoded loop are then encoded with their real neighbours instead of silence, and
// the end joins the start as smoothly as any two frames inside.
const long leadIn = 2304;
const long leadOut = 1152;

bool writeLoop(const LoopBuffer &loop, float quality, const std::string &path)
{
    const std::vector<std::int16_t> pcm = loop.toPcm16(-leadIn, leadIn + loop.frames() + leadOut);
    std::string error;
    const std::vector<unsigned char> frames = encodeMp3(pcm, loop.channels(), quality, &error);
    std::vector<unsigned char> file;
    if (!frames.empty())
        file = withGaplessHeader(frames, {lameEncoderDelay + int(leadIn), loop.frames()}, &error);
    if (file.empty()) {
        std::fprintf(stderr, "soundgen: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %.3f s, %d channel(s), %zu bytes\n", path.c_str(), double(loop.frames()) / 44100.0,
                loop.channels(), file.size());
    return true;
}

}

int main(int argc, char **argv)
{
    gst_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <outdir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // LAME's -V5, about 130 kbit/s for the stereo music: plenty for a handset's speaker.
    const bool ok = writeLoop(EngineDrone::synthesize(), 5.0f, dir + "/engine.mp3")
                    && writeLoop(MenuTune::synthesize(), 5.0f, dir + "/gamemusic.mp3");
    return ok ? 0 : 1;
}
