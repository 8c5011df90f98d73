#ifndef ENGINESOUND_H
#define ENGINESOUND_H

#include "sound/soundfiles.h"

#include <algorithm>
#include <cmath>

// The engine sound of a race: where its file is, which plug-ins make its elements, and how
// its playback rate follows the truck.

// The game plays the installed file through these factories; tests hand in another file,
// or a factory that does not exist to see a race without one of its elements. The names
// are read only while the pipeline is built.
struct EngineSoundParts
{
    const char *location = installedSoundFile("engine.mp3");
    const char *sink = "autoaudiosink";
    const char *source = "filesrc";
    const char *decoder = "mpg123audiodec";
    const char *converter = "audioconvert";
    const char *speed = "speed";
    const char *parser = "mpegaudioparse";
};

// The rates the speed element takes: its "speed" property's range.
struct RateRange
{
    double lowest = 0.1;
    double highest = 40.0;
};

// The playback rate for the truck's speed along its heading: 0.7, a low idle, standing
// still, 2.0 at 100 km/h, forwards or backwards alike, as an engine revs the same in
// reverse. Kept inside the element's range: a rate outside it the element refuses with a
// GLib warning and keeps the last one.
inline double engineRate(double speedKmHour, RateRange range = RateRange())
{
    return std::clamp(0.7 + std::fabs(speedKmHour) * 0.013, range.lowest, range.highest);
}

#endif
