#pragma once

// The three tracks as they were laid out: where each sits in the world, the closed road
// loop with the ground height along it, and the crate site. Pure data and arithmetic in
// world units (a mesh point p lies at 10 p + 0.1, since a track is drawn and simulated at
// scale 10 about its body origin (0.1, 0.1, 0.1)), so the art generator, its tests, the
// track map and an autopilot can all follow the same road.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace trackdesign {

constexpr double meshScale = 10.0;
constexpr double bodyOrigin = 0.1;

inline double meshToWorld(double p) { return meshScale * p + bodyOrigin; }
inline double worldToMesh(double w) { return (w - bodyOrigin) / meshScale; }

// A control point of a road loop: world x and z, and the height of the road surface there.
struct RoadControl {
    double x, z, ground;
};

struct Waypoint {
    double x, z, ground;
};

struct Design {
    const char *name;                  // base name of the files: kentta, kentta2, kentta3
    double minX, maxX, minZ, maxZ;     // the border walls, mesh units
    double minY, maxY;                 // lowest and highest mesh point
    double startX, startY, startZ;     // where the chassis starts (world)
    float startHeading;                // as the track record holds it
    double checkX, checkY, checkZ;     // checkpoint gate centre (world)
    double gateRadius;
    double roadWidth;                  // painted road, world units
    double startLead;                  // control points this far before and after the start
                                       // hold the road on the truck's heading
    std::vector<RoadControl> controls; // the loop after the start, in driving order
};

// The crate tower stands on every track at the same place; its lowest crate rests at 0.5.
constexpr double crateX = 10.0;
constexpr double crateZ = 40.0;
constexpr double crateGround = 0.5;
constexpr double crateFlatRadius = 3.0;

// The direction the truck faces at the start, in (x, z): the chassis is turned about +y by
// startHeading * 180 / pi radians (the track record's quirk, kept as the game computes it).
inline void headingDirection(float startHeading, double &dx, double &dz)
{
    const float angle = float(double(float(startHeading * 180.0f)) / M_PI);
    dx = std::sin(double(angle));
    dz = std::cos(double(angle));
}

inline const Design &design(int track)
{
    // Ground heights keep the start 1.5 and the checkpoint 1.5 below their gate centres, so
    // the truck drops onto the road and the chassis passes through both gates.
    static const Design designs[3] = {
        // Track 1: rolling hills. East along the north edge, over the eastern ridge, back
        // west past the crate field, up the diagonal through the checkpoint and round the
        // north-west bend to the start.
        {"kentta", -9.98, 10.01, -10.00, 9.99, -1.38, 3.09,
         -40, 3, -65, 94.0f, -60, 2, -3.6, 13, 16, 6,
         {{-10, -52, 2.0},
          {20, -46, 2.8},
          {45, -45, 3.5},
          {60, -41, 3.9},
          {71, -30, 4.3},
          {75, -15, 4.7},
          {75, 10, 5.0},
          {75, 34, 4.8},
          {71, 49, 4.4},
          {60, 60, 3.8},
          {45, 64, 3.0},
          {25, 64, 1.8},
          {9.3, 64, 1.0},
          {-8.5, 59.8, 0.7},
          {-22.5, 47.8, 0.5},
          {-41, 22.4, 0.4},
          {-60, -3.6, 0.5},
          {-74.5, -23.5, 0.9},
          {-80, -40, 1.1},
          {-71.8, -59.8, 1.3},
          {-60, -66.8, 1.4}}},
        // Track 2: a big field. Up the west side from the start, the long straight along the
        // north edge, down the east side to the checkpoint, then north-west past the crate
        // field and down to the south-west bend.
        {"kentta2", -17.04, 17.04, -17.04, 17.04, -1.36, 2.93,
         -110, -2, 80, 80.0f, 114, 3, 81, 30, 20, 25,
         {{-114.7, 20.2, -3.0},
          {-119.5, -39.6, -2.2},
          {-121, -90, -1.5},
          {-110.7, -114.7, -1.0},
          {-86, -125, -0.6},
          {-20, -125, 0.4},
          {40, -125, 1.2},
          {74, -125, 1.6},
          {102.3, -113.3, 1.8},
          {114, -85, 1.9},
          {114, -20, 2.0},
          {114, 40, 1.8},
          {114, 81, 1.5},
          {105.2, 103.2, 1.3},
          {84, 112, 1.2},
          {67.65, 107.1, 1.1},
          {40, 85, 0.8},
          {12, 65.5, 0.5},
          {-3.8, 60.5, 0.4},
          {-19.8, 65, 0.2},
          {-31.1, 77.5, -0.3},
          {-54.6, 127.9, -1.6},
          {-64.9, 138.9, -2.1},
          {-79.5, 143, -2.6},
          {-99.3, 134.8, -3.1},
          {-107.5, 115, -3.4}}},
        // Track 3: tight bends. West from the start, the whole way round the edge, the
        // hairpin in the south-west, east past the crate field and back north to the
        // checkpoint, a short dash from the start.
        {"kentta3", -12.17, 11.72, -11.72, 11.72, -2.29, 2.27,
         -40, 3, -10, -170.0f, 20, 2, -11, 20, 15, 12,
         {{-61.4, -5.1, 1.5},
          {-78.3, -8.9, 1.5},
          {-85.9, -24.6, 1.6},
          {-85.9, -50, 1.9},
          {-85.9, -70, 2.1},
          {-80, -84.1, 2.2},
          {-65.9, -90, 2.3},
          {0, -90, 2.6},
          {67, -90, 2.0},
          {84.7, -82.7, 1.8},
          {92, -65, 1.6},
          {92, 0, 1.2},
          {92, 70, 0.8},
          {84.7, 87.7, 0.7},
          {67, 95, 0.6},
          {0, 95, 0.5},
          {-62, 95, 0.5},
          {-73.7, 90.2, 0.5},
          {-78.5, 78.5, 0.5},
          {-73.7, 66.8, 0.5},
          {-62, 62, 0.5},
          {-20, 62, 0.5},
          {30, 62, 0.5},
          {42.7, 56.7, 0.5},
          {48, 44, 0.5},
          {48, 16, 0.5},
          {45, 1, 0.5},
          {34, -8, 0.5},
          {20, -11, 0.5}}},
    };
    return designs[(track < 1 ? 1 : track > 3 ? 3 : track) - 1];
}

// The closed list of control points in driving order, starting at the start.
inline std::vector<RoadControl> loopControls(const Design &d)
{
    double dx, dz;
    headingDirection(d.startHeading, dx, dz);
    const double startGround = d.startY - 1.5;
    std::vector<RoadControl> loop;
    loop.push_back({d.startX, d.startZ, startGround});
    loop.push_back({d.startX + d.startLead * dx, d.startZ + d.startLead * dz, startGround});
    loop.insert(loop.end(), d.controls.begin(), d.controls.end());
    loop.push_back({d.startX - d.startLead * dx, d.startZ - d.startLead * dz, startGround});
    return loop;
}

// One point of the centripetal Catmull-Rom segment from p1 to p2 (the centripetal form
// never forms cusps or loops between unevenly spaced points).
inline RoadControl catmullRom(const RoadControl &p0, const RoadControl &p1, const RoadControl &p2,
                              const RoadControl &p3, double f)
{
    auto knot = [](const RoadControl &a, const RoadControl &b) {
        return std::max(1e-6, std::sqrt(std::hypot(b.x - a.x, b.z - a.z)));
    };
    const double t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    const double t = t1 + f * (t2 - t1);
    auto mix = [](const RoadControl &a, const RoadControl &b, double ta, double tb, double tt) {
        const double wa = (tb - tt) / (tb - ta), wb = (tt - ta) / (tb - ta);
        return RoadControl{wa * a.x + wb * b.x, wa * a.z + wb * b.z, wa * a.ground + wb * b.ground};
    };
    const RoadControl a1 = mix(p0, p1, t0, t1, t), a2 = mix(p1, p2, t1, t2, t), a3 = mix(p2, p3, t2, t3, t);
    const RoadControl b1 = mix(a1, a2, t0, t2, t), b2 = mix(a2, a3, t1, t3, t);
    return mix(b1, b2, t1, t2, t);
}

// The road's centre line as waypoints about `spacing` apart (evenly spread round the loop),
// in driving order; the first is the start and the last leads back to it.
inline std::vector<Waypoint> centreLine(const Design &d, double spacing)
{
    const std::vector<RoadControl> loop = loopControls(d);
    const std::size_t n = loop.size();
    const int perSegment = 64;
    std::vector<RoadControl> dense;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < perSegment; ++k)
            dense.push_back(catmullRom(loop[(i + n - 1) % n], loop[i], loop[(i + 1) % n],
                                       loop[(i + 2) % n], double(k) / perSegment));
    std::vector<double> along(dense.size() + 1, 0.0);
    for (std::size_t i = 0; i < dense.size(); ++i) {
        const RoadControl &a = dense[i], &b = dense[(i + 1) % dense.size()];
        along[i + 1] = along[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    const double length = along.back();
    const int count = std::max(3, int(std::lround(length / spacing)));
    std::vector<Waypoint> points;
    std::size_t j = 0;
    for (int i = 0; i < count; ++i) {
        const double s = length * i / count;
        while (along[j + 1] < s)
            ++j;
        const RoadControl &a = dense[j], &b = dense[(j + 1) % dense.size()];
        const double f = (s - along[j]) / std::max(1e-12, along[j + 1] - along[j]);
        points.push_back({a.x + f * (b.x - a.x), a.z + f * (b.z - a.z),
                          a.ground + f * (b.ground - a.ground)});
    }
    return points;
}

// Where a point lies relative to the road: its distance from the centre line, the road's
// height at the nearest centre-line point and how far round the loop that point is.
struct RoadProbe {
    double distance;
    double ground;
    double along; // waypoint index plus the fraction towards the next one
};

inline RoadProbe nearestOnRoad(const std::vector<Waypoint> &road, double x, double z)
{
    RoadProbe best{1e300, 0, 0};
    const std::size_t n = road.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Waypoint &a = road[i], &b = road[(i + 1) % n];
        const double ex = b.x - a.x, ez = b.z - a.z;
        const double len2 = ex * ex + ez * ez;
        double f = len2 > 0 ? ((x - a.x) * ex + (z - a.z) * ez) / len2 : 0;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        const double d = std::hypot(x - a.x - f * ex, z - a.z - f * ez);
        if (d < best.distance)
            best = {d, a.ground + f * (b.ground - a.ground), double(i) + f};
    }
    return best;
}

// The ground under (x, z) in world units, as a ray cast straight down meets the track:
// `cornerPositions` are a loaded track's corners (mesh units, nine floats per triangle).
// Returns false where no triangle lies under the point.
inline bool groundHeightAt(const std::vector<float> &cornerPositions, double x, double z, double &height)
{
    const double px = worldToMesh(x), pz = worldToMesh(z);
    bool hit = false;
    double best = -1e300;
    for (std::size_t i = 0; i + 8 < cornerPositions.size(); i += 9) {
        const float *c = &cornerPositions[i];
        const double x0 = c[0], z0 = c[2], x1 = c[3], z1 = c[5], x2 = c[6], z2 = c[8];
        const double det = (x1 - x0) * (z2 - z0) - (x2 - x0) * (z1 - z0);
        if (std::fabs(det) < 1e-12)
            continue;
        const double b1 = ((px - x0) * (z2 - z0) - (x2 - x0) * (pz - z0)) / det;
        const double b2 = ((x1 - x0) * (pz - z0) - (px - x0) * (z1 - z0)) / det;
        const double b0 = 1 - b1 - b2;
        const double eps = -1e-9;
        if (b0 < eps || b1 < eps || b2 < eps)
            continue;
        const double y = b0 * c[1] + b1 * c[4] + b2 * c[7];
        if (y > best) {
            best = y;
            hit = true;
        }
    }
    if (hit)
        height = meshToWorld(best);
    return hit;
}

} // namespace trackdesign
