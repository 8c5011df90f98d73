#pragma once

// Where a track's lap gates stand: a few along the road, in driving order, and the start's.
#include "world/trackdesign.h"

#include <LinearMath/btVector3.h>

#include <vector>

struct TrackInfo;

// A gate is passed when the chassis' centre comes within `radius` of `centre` (insideGate).
struct LapGate
{
    btVector3 centre;
    float radius;
};

struct TrackGates
{
    // The gates between the start and the finish, in driving order; the checkpoint is one.
    std::vector<LapGate> along;
    LapGate finish;  // the start gate, which ends one lap and starts the next
};

// Road this long, at most, lies between two gates, and so no shortcut across the grass gains
// more than the road between two of them.
constexpr double gateSpacing = 75.0;

// The gates of a track laid out by `design`: the checkpoint at its own place and radius, and
// on the road from the start to it and from it back to the start, gates evenly spread about
// `gateSpacing` apart along the centre line, 1.5 above the road (as the start and the
// checkpoint stand), as wide as the road.
TrackGates gatesAlongRoad(const trackdesign::Design &design, const TrackInfo &track);

// The gates of `track`: along its road when the game knows its design (by its model's name),
// otherwise only the checkpoint and the start.
TrackGates trackGates(const TrackInfo &track);
