/*
 * Turns a track's mesh and design into a finished picture, one pixel at a time. The mesh is first
 * rasterised from above into a table giving the triangle under each pixel, and the road's centre
 * line is indexed in a grid so that it can be searched per pixel. Each pixel then takes height and
 * normal from its triangle and builds its colour in layers: land, water, crate pad, road and
 * markings. Later layers cover earlier ones, so their order matters, and the light is multiplied
 * in last.
 */
#include "tracktexture.h"

#include "noise.h"
#include "world/trackdesign.h"
#include "trackmesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace trackdesign;

namespace {

constexpr int textureSize = 1024;

// Channels run on a 0 to 255 scale but stay unclamped doubles, so a step may overshoot; the limit
// is applied only when the pixel is written.
struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour a, double s) { return {a.r * s, a.g * s, a.b * s}; }

// The rows in palette() fill these fields by position, so a reordered or added field needs the
// same change in each row.
struct Palette {
    Colour grassLow, grassHigh, grassPatch, dirt, rock, water, asphalt;
};

const Palette &palette(int track)
{
    static const Palette palettes[3] = {
        {{58, 104, 40}, {120, 150, 62}, {86, 128, 44}, {138, 108, 70}, {128, 112, 92}, {46, 84, 104}, {84, 84, 88}},
        {{128, 128, 62}, {176, 156, 88}, {150, 142, 70}, {176, 136, 86}, {160, 136, 108}, {60, 100, 110}, {92, 90, 90}},
        {{70, 98, 46}, {134, 120, 66}, {112, 100, 48}, {150, 118, 78}, {138, 126, 112}, {52, 86, 98}, {80, 80, 86}},
    };
    // Tracks are numbered from 1, so track must be 1, 2 or 3.
    return palettes[track - 1];
}

// Finds the centre line's nearest point quickly: each cell of a coarse grid lists only the
// segments that can be nearest to some point in it within `reach`.
class RoadLocator {
public:
    // The road is kept by reference and must outlive the locator. A point in a cell lies at most
    // half a diagonal (`half`) from its centre, so a segment within `reach` of that point is
    // within half + reach of the centre. Testing the centre alone therefore misses no segment.
    RoadLocator(const std::vector<Waypoint> &road, double x0, double z0, double size, double reach)
        : road(road), x0(x0), z0(z0), cell(size / cells), reach(reach), lists(cells * cells)
    {
        const double half = cell * std::sqrt(0.5);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const double cx = x0 + (i + 0.5) * cell, cz = z0 + (j + 0.5) * cell;
                for (std::size_t k = 0; k < road.size(); ++k)
                    if (segmentDistance(k, cx, cz).distance < half + reach)
                        lists[j * cells + i].push_back(int(k));
            }
    }

    // Distance, ground and position along the loop (in waypoints) of the nearest centre-line
    // point, or a distance beyond `reach` when the road is farther than that.
    RoadProbe probe(double x, double z) const
    {
        const int i = std::clamp(int((x - x0) / cell), 0, cells - 1), j = std::clamp(int((z - z0) / cell), 0, cells - 1);
        // The starting distance doubles as the "no road here" answer; ground and along are then
        // meaningless zeros, so callers must check the distance first.
        RoadProbe best{reach + 1, 0, 0};
        for (int k : lists[j * cells + i]) {
            const RoadProbe p = segmentDistance(std::size_t(k), x, z);
            if (p.distance < best.distance)
                best = p;
        }
        return best;
    }

private:
    RoadProbe segmentDistance(std::size_t k, double x, double z) const
    {
        // The modulo closes the loop by joining the last waypoint to the first. Neighbouring
        // waypoints must differ, since len2 is a divisor.
        const Waypoint &a = road[k], &b = road[(k + 1) % road.size()];
        const double ex = b.x - a.x, ez = b.z - a.z, len2 = ex * ex + ez * ez;
        // f is the share of the way from a to b, held to 0..1 so that points past an end measure
        // to that end. Halfway along segment 7 gives an along of 7.5.
        const double f = std::clamp(((x - a.x) * ex + (z - a.z) * ez) / len2, 0.0, 1.0);
        return {std::hypot(x - a.x - f * ex, z - a.z - f * ez), a.ground + f * (b.ground - a.ground), double(k) + f};
    }

    static constexpr int cells = 64;
    const std::vector<Waypoint> &road;
    double x0, z0, cell, reach;
    std::vector<std::vector<int>> lists;
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

QImage paintTrackTexture(int track, const MeshData &mesh)
{
    const Design &d = design(track);
    const TrackStyle &style = trackStyle(track);
    const Palette &pal = palette(track);
    const double x0 = meshToWorld(d.minX), x1 = meshToWorld(d.maxX);
    const double z0 = meshToWorld(d.minZ), z1 = meshToWorld(d.maxZ);
    const double pixel = (x1 - x0) / textureSize; // world units per pixel (across)
    const double pixelZ = (z1 - z0) / textureSize;
    const double lowest = meshToWorld(d.minY), highest = meshToWorld(d.maxY);

    // Which triangle lies under each pixel centre.
    std::vector<int> owner(textureSize * textureSize, -1);
    // Pixels that no triangle covers keep -1 and are later painted as level ground at height 0.
    // Where triangles overlap, the later face wins.
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        double px[3], pz[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 &p = mesh.positions[mesh.faces[f][k].position];
            // The half-pixel shift puts pixel centres on whole numbers, matching the (i + 0.5) *
            // pixel used when painting.
            px[k] = (meshToWorld(p.x) - x0) / pixel - 0.5;
            pz[k] = (meshToWorld(p.z) - z0) / pixelZ - 0.5;
        }
        const int i0 = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]})))),
                  i1 = std::min(textureSize - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
        const int j0 = std::max(0, int(std::floor(std::min({pz[0], pz[1], pz[2]})))),
                  j1 = std::min(textureSize - 1, int(std::ceil(std::max({pz[0], pz[1], pz[2]}))));
        // Twice the signed area; dividing by it makes the weights come out the same for either
        // winding. With corners (0,0), (4,0), (0,4), det is 16 and the point (1,1) gets b1 = b2 =
        // 0.25.
        const double det = (px[1] - px[0]) * (pz[2] - pz[0]) - (px[2] - px[0]) * (pz[1] - pz[0]);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double b1 = ((i - px[0]) * (pz[2] - pz[0]) - (px[2] - px[0]) * (j - pz[0])) / det;
                const double b2 = ((px[1] - px[0]) * (j - pz[0]) - (i - px[0]) * (pz[1] - pz[0])) / det;
                // The small tolerance keeps rounding from leaving a centre on a shared edge with
                // no owner.
                if (b1 >= -1e-9 && b2 >= -1e-9 && 1 - b1 - b2 >= -1e-9)
                    owner[j * textureSize + i] = int(f);
            }
    }

    const std::vector<Waypoint> road = centreLine(d, 2.0);
    // Probes report their position in waypoints; multiplying by this mean segment length turns it
    // into world units.
    const double loopSpacing = [&] {
        double len = 0;
        for (std::size_t k = 0; k < road.size(); ++k)
            len += std::hypot(road[(k + 1) % road.size()].x - road[k].x, road[(k + 1) % road.size()].z - road[k].z);
        return len / road.size();
    }();
    const double loopLength = loopSpacing * road.size();
    const double halfWidth = d.roadWidth / 2;
    // The reach exceeds the halfWidth + 6 tested while painting, so a probe that finds nothing
    // fails that test.
    const RoadLocator locator(road, x0, z0, std::max(x1 - x0, z1 - z0), halfWidth + 8);
    const double checkAlong = nearestOnRoad(road, d.checkX, d.checkZ).along * loopSpacing;

    // How sharply the road bends at each waypoint: kerbs go where it bends hard.
    std::vector<double> bendRadius(road.size());
    for (std::size_t k = 0; k < road.size(); ++k) {
        // Adding road.size() before subtracting keeps the unsigned index from wrapping below zero.
        const Waypoint &a = road[(k + road.size() - 4) % road.size()], &b = road[k], &c = road[(k + 4) % road.size()];
        const double cr = (b.x - a.x) * (c.z - b.z) - (b.z - a.z) * (c.x - b.x);
        const double la = std::hypot(b.x - a.x, b.z - a.z), lb = std::hypot(c.x - b.x, c.z - b.z),
                     lc = std::hypot(c.x - a.x, c.z - a.z);
        // Radius of the circle through the three points: the product of the sides over four times
        // the area, where cr is twice the area. Sides 3, 4, 5 give cr = 12 and 60 / 24 = 2.5.
        // Nearly straight stretches get a huge radius instead of a division by zero.
        bendRadius[k] = std::fabs(cr) > 1e-9 ? la * lb * lc / (2 * std::fabs(cr)) : 1e9;
    }

    const Vec3 sun = normalized({-0.5, 0.75, -0.45});
    QImage image(textureSize, textureSize, QImage::Format_RGB888);
    for (int j = 0; j < textureSize; ++j) {
        uchar *line = image.scanLine(j);
        for (int i = 0; i < textureSize; ++i) {
            const double x = x0 + (i + 0.5) * pixel, z = z0 + (j + 0.5) * pixelZ;
            const int f = owner[j * textureSize + i];
            double y = 0;
            Vec3 normal{0, 1, 0};
            if (f >= 0) {
                const auto &face = mesh.faces[f];
                const Vec3 a = mesh.positions[face[0].position], b = mesh.positions[face[1].position],
                           c = mesh.positions[face[2].position];
                // The weights are worked out again in mesh units because the positions are stored
                // in them; only the resulting height is converted to world units.
                const double px = worldToMesh(x), pz = worldToMesh(z);
                const double det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
                const double b1 = ((px - a.x) * (c.z - a.z) - (c.x - a.x) * (pz - a.z)) / det;
                const double b2 = ((b.x - a.x) * (pz - a.z) - (px - a.x) * (b.z - a.z)) / det;
                const double b0 = 1 - b1 - b2;
                y = meshToWorld(b0 * a.y + b1 * b.y + b2 * c.y);
                const Vec3 flat = normalized(cross(b - a, c - a));
                const Vec3 smooth = normalized(b0 * mesh.normals[face[0].normal] + b1 * mesh.normals[face[1].normal]
                                               + b2 * mesh.normals[face[2].normal]);
                // The larger flat share keeps the facets visible, while the smooth share softens
                // the edges between them.
                normal = normalized(0.6 * flat + 0.4 * smooth);
                // Faces may be wound either way, so the normal is turned upwards; this also keeps
                // `steep` between 0 and 1.
                if (normal.y < 0)
                    normal = -1.0 * normal;
            }
            // 0 is level and 1 vertical. A 45 degree slope gives about 0.29, past the dirt range
            // and just inside the rock range below.
            const double steep = 1 - normal.y;
            const double heightShare = clamp01((y - lowest) / (highest - lowest));

            // Land: grass in patches, lighter and drier up the slopes, rock where it is steep.
            const double patch = fractalNoise(x / 38, z / 38, style.seed + 20);
            const double grain = valueNoise(x / 3.2, z / 3.2, style.seed + 21);
            Colour c = mix(pal.grassLow, pal.grassPatch, smoothStep(0.35, 0.75, patch));
            // The dry tint starts at 35% of the height range and reaches its 0.8 limit at 97.5%.
            c = mix(c, pal.grassHigh, clamp01((heightShare - 0.35) * 1.6) * 0.8);
            c = scaled(c, 0.93 + 0.14 * grain);
            // The sine of the height makes level bands about 4.8 units apart, and the noise shifts
            // its phase so they waver.
            const double strata = 0.85 + 0.15 * std::sin(y * 1.3 + 2 * valueNoise(x / 9, z / 9, style.seed + 22));
            const Colour rock = scaled(pal.rock, strata);
            c = mix(c, pal.dirt, smoothStep(0.08, 0.2, steep) * 0.6);
            c = mix(c, rock, smoothStep(0.25, 0.5, steep));
            const double waterLevel = lowest + 4;
            // The blend deepens downwards over 1.2 units, so smoothStep is given its edges in
            // falling order and must accept them so.
            if (y < waterLevel)
                c = mix(c, mix(pal.water, scaled(pal.water, 1.25), valueNoise(x / 6, z / 6, style.seed + 23)),
                        smoothStep(waterLevel, waterLevel - 1.2, y));

            // The crate site: a pad of packed earth.
            const double crate = std::hypot(x - crateX, z - crateZ);
            // Dividing by the pixel size fades the pad's rim over one pixel instead of leaving a
            // jagged edge.
            c = mix(c, scaled(pal.dirt, 0.9 + 0.1 * grain), clamp01((8.5 - crate) / pixel));
            c = mix(c, scaled(pal.dirt, 0.7), clamp01((0.6 - std::fabs(crate - 8.5)) / pixel) * 0.6);

            // The road.
            const RoadProbe probe = locator.probe(x, z);
            if (probe.distance < halfWidth + 6) {
                const double dist = probe.distance;
                // A probe at the very end of the closing segment has along equal to road.size(),
                // which the modulo brings back to 0.
                const std::size_t k = std::size_t(probe.along) % road.size();
                const double along = probe.along * loopSpacing;
                // Adding 0.5 centres the one-pixel fade on the edge, where coverage is exactly
                // half.
                const double shoulder = clamp01((halfWidth + 2.4 - dist) / pixel + 0.5);
                c = mix(c, scaled(mix(pal.dirt, pal.rock, 0.5), 0.95 + 0.1 * grain), shoulder);
                const double onRoad = clamp01((halfWidth - dist) / pixel + 0.5);
                // Markings are painted into tarmac first and blended by onRoad afterwards, so they
                // all end at the road's edge.
                Colour tarmac = scaled(pal.asphalt, 0.94 + 0.08 * valueNoise(x / 2.5, z / 2.5, style.seed + 24)
                                                        + 0.04 * fractalNoise(x / 20, z / 20, style.seed + 25));
                // Edge lines, and dashes down the middle.
                const double edgeLine = clamp01((0.35 - std::fabs(dist - (halfWidth - 1.0))) / pixel + 0.5);
                tarmac = mix(tarmac, {222, 222, 214}, edgeLine);
                // Six units painted, six bare: at 14 units along, the remainder is 2, so the dash
                // shows.
                const double dash = std::fmod(along, 12.0) < 6.0 ? 1.0 : 0.0;
                tarmac = mix(tarmac, {226, 206, 92}, clamp01((0.25 - dist) / pixel + 0.5) * dash);
                // Kerbs where the road bends hard.
                if (bendRadius[k] < 45) {
                    const double kerb = clamp01((0.9 - std::fabs(dist - (halfWidth - 0.2))) / pixel + 0.5);
                    const Colour block = std::fmod(along, 4.0) < 2.0 ? Colour{196, 44, 38} : Colour{230, 230, 226};
                    tarmac = mix(tarmac, block, kerb * clamp01(dist <= halfWidth + 0.7 ? 1.0 : 0.0));
                }
                // The start line, a band of chequers across the road.
                const double fromStart = std::min(along, loopLength - along);
                // fromStart is measured both ways round the loop, so the band straddles the seam,
                // 2.4 units on each side.
                if (fromStart < 2.4 && dist < halfWidth - 1.4) {
                    // A cross product with the segment; divided by its approximate length,
                    // loopSpacing, it becomes the signed distance from the centre line.
                    const double side = (x - road[k].x) * (road[(k + 1) % road.size()].z - road[k].z)
                                        - (z - road[k].z) * (road[(k + 1) % road.size()].x - road[k].x);
                    // Squares are 1.2 units wide. With a side distance of 3 and along at 1, u = 44
                    // and v = 42; the sum is even, so the square is dark.
                    const int u = int(std::floor((side / loopSpacing + 50) / 1.2)), v = int(std::floor((along + 50) / 1.2));
                    tarmac = ((u + v) & 1) ? Colour{238, 238, 238} : Colour{24, 24, 24};
                }
                // The checkpoint, a yellow band.
                if (std::fabs(along - checkAlong) < 1.0 && dist < halfWidth - 1.4)
                    tarmac = {232, 196, 40};
                c = mix(c, tarmac, onRoad);
            }

            // Light from the north-west, painted in.
            const double light = dot(normal, sun) / sun.y;
            // light is 1 on level ground, which gives a shade of exactly 1 and leaves its colours
            // unchanged. The limits stop slopes from going black or glaring.
            const double shade = std::clamp(0.42 + 0.58 * light, 0.32, 1.2);
            c = scaled(c, shade);
            // Without the clamp a bright channel would wrap: 238 * 1.2 rounds to 286, which a byte
            // would store as 30.
            line[3 * i] = uchar(std::clamp(std::lround(c.r), 0L, 255L));
            line[3 * i + 1] = uchar(std::clamp(std::lround(c.g), 0L, 255L));
            line[3 * i + 2] = uchar(std::clamp(std::lround(c.b), 0L, 255L));
        }
    }
    return image;
}
