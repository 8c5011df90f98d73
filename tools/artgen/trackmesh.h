#pragma once

#include "meshdata.h"
#include "world/trackdesign.h"

#include <cstdint>
#include <vector>

// A hill or hollow off the road, in world units: its height above (or below) the road level.
struct Bump {
    double x, z, radius, height;
};

// How a track's land is built round its road.
struct TrackStyle {
    double roadSpacing;  // between the pairs of road-edge points along the centre line
    double gridSpacing;  // between the points of the open land
    double ringSpacing;  // between the points along the border walls
    double wallLow;      // lowest wall top, world units (the highest is the track's maxY)
    double bermHeight;   // how far the land rises towards the foot of the walls
    double reliefNoise;  // amplitude of the rolling of the open land
    std::vector<Bump> bumps;
    double pitX, pitZ;   // the lowest point (the track's minY)
    double peakX, peakZ; // the wall corner that holds the highest point
    std::uint32_t seed;
};

const TrackStyle &trackStyle(int track);

// The height of the land at (x, z) before it is cut into triangles, world units.
class TerrainField {
public:
    TerrainField(const trackdesign::Design &design, const TrackStyle &style);
    double height(double x, double z) const;
    double distanceToBorder(double x, double z) const;

private:
    double roadLevel(double x, double z) const;

    const trackdesign::Design &design;
    const TrackStyle &style;
    std::vector<trackdesign::Waypoint> road;
    std::vector<trackdesign::Waypoint> coarseRoad;
};

// The track's terrain mesh in mesh units: positions, planar texture coordinates from x and
// z (u grows with x, v with -z, so the picture reads as a map seen from above with north up)
// and one normal per position.
MeshData buildTrackMesh(int track);
