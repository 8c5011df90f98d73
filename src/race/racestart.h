#pragma once

// How far a race's start has come. A race that failed to start draws nothing, has no world
// and ticks no more. The game controllers are looked for only once the first frame is on the
// screen, since starting SDL's controller layer takes longer than the rest of that frame;
// the race has started in full when what waited for that frame has started too. Its laps are
// told once, as it ends.
struct RaceStart
{
    bool failed = false;
    bool firstFrameShown = false;
    bool gamepadsWanted = false;
    bool inFull = false;
    bool lapsReported = false;
};
