#ifndef ENGINEDRONE_H
#define ENGINEDRONE_H

#include "loopbuffer.h"

// The truck's engine: a V8 drone, mono, a whole number of engine cycles long so that it
// repeats without a seam. The game plays it at 0.7 (idle) to about 2 times its speed.
namespace EngineDrone {

constexpr int sampleRate = 44100;
// 660 samples between firings is 66.8 Hz in the file: 47 Hz at the idle rate, a V8 near
// 700 rpm, and 134 Hz (2000 rpm) at 100 km/h.
constexpr long firingPeriod = 660;
constexpr int cylinders = 8;
constexpr int cycles = 25;
constexpr long loopFrames = firingPeriod * cylinders * cycles;

LoopBuffer synthesize();

}

#endif
