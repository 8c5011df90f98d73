#include "trackmesh.h"

#include "delaunay.h"
#include "noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace trackdesign;

const TrackStyle &trackStyle(int track)
{
    static const TrackStyle styles[3] = {
        // Hills inside the loop and round it, a pond in the south-west corner.
        {18, 26, 26, 14, 3, 3,
         {{16, -10, 24, 16}, {-30, 24, 12, 5}, {42, 26, 14, 7}, {-80, 78, 30, -16}, {88, 85, 26, 12},
          {88, -82, 24, 9}, {-86, -86, 18, 6}, {10, -84, 18, 7}, {-90, 20, 16, 6}},
         -80, 78, 100, -100, 101},
        // Open ground with long gentle swells, a lake south of the crate field.
        {24, 34, 34, 14, 4, 4,
         {{0, -45, 50, 20}, {-60, -70, 22, 9}, {60, 10, 28, 10}, {-55, 10, 26, 8}, {15, 132, 30, -16},
          {-150, -150, 30, 10}, {150, 150, 30, 8}, {150, -150, 26, 10}, {-150, 150, 24, 8}},
         15, 132, -170, -170, 202},
        // A quarry between the bends, banks between the close legs of the road.
        {16, 24, 24, 12, 3, 2.5,
         {{0, -50, 28, -26}, {-20, 25, 14, 6}, {72, 30, 12, 5}, {-98, 100, 18, 8},
          {105, -105, 20, 10}, {-30, 78, 10, 3}, {-105, -105, 18, 8}},
         0, -50, -121.6, 117.3, 303},
    };
    return styles[(track < 1 ? 1 : track > 3 ? 3 : track) - 1];
}

TerrainField::TerrainField(const Design &design, const TrackStyle &style)
    : design(design), style(style), road(centreLine(design, 2.0)), coarseRoad(centreLine(design, 10.0))
{
}

double TerrainField::distanceToBorder(double x, double z) const
{
    return std::min({x - meshToWorld(design.minX), meshToWorld(design.maxX) - x, z - meshToWorld(design.minZ),
                     meshToWorld(design.maxZ) - z});
}

// The road's height carried out into the land, weighted by nearness, so land between two
// stretches of road at different heights slopes from one to the other.
double TerrainField::roadLevel(double x, double z) const
{
    double sum = 0, weights = 0;
    for (const Waypoint &w : coarseRoad) {
        const double d2 = (w.x - x) * (w.x - x) + (w.z - z) * (w.z - z);
        const double weight = 1.0 / ((d2 + 25) * (d2 + 25));
        sum += weight * w.ground;
        weights += weight;
    }
    return sum / weights;
}

double TerrainField::height(double x, double z) const
{
    const RoadProbe probe = nearestOnRoad(road, x, z);
    const double flat = design.roadWidth / 2 + 4;
    const double level = probe.ground + (roadLevel(x, z) - probe.ground) * smoothStep(flat, flat + 30, probe.distance);
    double relief = style.reliefNoise * 2 * (fractalNoise(x / 70, z / 70, style.seed) - 0.5);
    for (const Bump &b : style.bumps) {
        const double r2 = ((x - b.x) * (x - b.x) + (z - b.z) * (z - b.z)) / (b.radius * b.radius);
        relief += b.height * std::exp(-r2);
    }
    double h = level + relief * smoothStep(flat, flat + 26, probe.distance);
    h += style.bermHeight * smoothStep(34, 6, distanceToBorder(x, z));
    const double crate = std::hypot(x - crateX, z - crateZ);
    h = crateGround + (h - crateGround) * smoothStep(9, 34, crate);
    return std::clamp(h, meshToWorld(design.minY), meshToWorld(design.maxY));
}

namespace {

struct Point {
    double x, z, y;
};

class PointSet {
public:
    // Adds (x, z) unless a point already lies within `minDistance` of it.
    bool add(double x, double z, double y, double minDistance)
    {
        for (const Point &p : points)
            if ((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) < minDistance * minDistance)
                return false;
        points.push_back({x, z, y});
        return true;
    }
    std::vector<Point> points;
};

} // namespace

MeshData buildTrackMesh(int track)
{
    const Design &d = design(track);
    const TrackStyle &style = trackStyle(track);
    const TerrainField field(d, style);
    const double x0 = meshToWorld(d.minX), x1 = meshToWorld(d.maxX);
    const double z0 = meshToWorld(d.minZ), z1 = meshToWorld(d.maxZ);
    const double lowest = meshToWorld(d.minY), highest = meshToWorld(d.maxY);
    PointSet set;

    // The road: pairs of points just outside its painted edges at the road's own height, so
    // the triangles that carry the road are level from side to side.
    const std::vector<Waypoint> road = centreLine(d, style.roadSpacing);
    const double edge = d.roadWidth / 2 + 2;
    for (std::size_t i = 0; i < road.size(); ++i) {
        const Waypoint &prev = road[(i + road.size() - 1) % road.size()], &next = road[(i + 1) % road.size()];
        double tx = next.x - prev.x, tz = next.z - prev.z;
        const double len = std::hypot(tx, tz);
        tx /= len;
        tz /= len;
        set.add(road[i].x - tz * edge, road[i].z + tx * edge, road[i].ground, 0.35 * style.roadSpacing);
        set.add(road[i].x + tz * edge, road[i].z - tx * edge, road[i].ground, 0.35 * style.roadSpacing);
    }

    // The crate site: a level fan round the tower's foot.
    set.add(crateX, crateZ, crateGround, 1);
    for (int k = 0; k < 8; ++k)
        set.add(crateX + 7 * std::cos(k * M_PI / 4), crateZ + 7 * std::sin(k * M_PI / 4), crateGround, 4);

    // The hollow that holds the lowest point: a nearly level ring round it, below the water
    // line the texture paints, so it reads as a pond rather than a spike.
    set.add(style.pitX, style.pitZ, lowest, 8);
    for (int k = 0; k < 6; ++k) {
        const double x = style.pitX + 13 * std::cos(k * M_PI / 3 + 0.3), z = style.pitZ + 13 * std::sin(k * M_PI / 3 + 0.3);
        set.add(x, z, std::min(field.height(x, z), lowest + 2.5), 6);
    }

    // The walls: their tops on the border, each foot straight inside its top, so every wall
    // face stands nearly upright and no truck drives up it.
    const double inset = 4;
    double peakX = x0, peakZ = z0;
    for (double cx : {x0, x1})
        for (double cz : {z0, z1})
            if (std::hypot(cx - style.peakX, cz - style.peakZ) < std::hypot(peakX - style.peakX, peakZ - style.peakZ)) {
                peakX = cx;
                peakZ = cz;
            }
    auto wallTop = [&](double x, double z) {
        if (x == peakX && z == peakZ)
            return highest;
        // Never less than wallLow above the land at its foot, so no run-up clears it.
        const double n = fractalNoise(x / 45, z / 45, style.seed + 7);
        const double foot = std::max(field.height(std::clamp(x, x0 + inset, x1 - inset), std::clamp(z, z0 + inset, z1 - inset)),
                                     field.height(std::clamp(x, x0 + 14, x1 - 14), std::clamp(z, z0 + 14, z1 - 14)));
        return std::min(highest - 1.5, foot + style.wallLow + (highest - foot - style.wallLow) * n);
    };
    // Walk the border once: each wall top on the border has its foot straight inside it.
    const double ix0 = x0 + inset, ix1 = x1 - inset, iz0 = z0 + inset, iz1 = z1 - inset;
    std::vector<Point> tops;
    std::vector<int> feet;
    const double corners[5][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}, {x0, z0}};
    for (int side = 0; side < 4; ++side) {
        const double ax = corners[side][0], az = corners[side][1], bx = corners[side + 1][0], bz = corners[side + 1][1];
        const int steps = std::max(1, int(std::lround(std::hypot(bx - ax, bz - az) / style.ringSpacing)));
        for (int k = 0; k < steps; ++k) {
            const double f = double(k) / steps;
            const double x = ax + f * (bx - ax), z = az + f * (bz - az);
            const double fx = std::clamp(x, ix0, ix1), fz = std::clamp(z, iz0, iz1);
            tops.push_back({x, z, wallTop(x, z)});
            set.points.push_back({fx, fz, field.height(fx, fz)});
            feet.push_back(int(set.points.size()) - 1);
        }
    }

    // The open land: a jittered grid, kept clear of the road's edges, the walls and the crates.
    const std::vector<Waypoint> fine = centreLine(d, 4.0);
    const double g = style.gridSpacing;
    for (int j = 0;; ++j) {
        const double zc = z0 + g * (j + 0.5);
        if (zc > z1)
            break;
        for (int i = 0;; ++i) {
            const double xc = x0 + g * (i + 0.5);
            if (xc > x1)
                break;
            const double x = xc + g * 0.5 * (lattice(i, j, style.seed + 11) - 0.5);
            const double z = zc + g * 0.5 * (lattice(i, j, style.seed + 12) - 0.5);
            if (nearestOnRoad(fine, x, z).distance < d.roadWidth / 2 + 13 || field.distanceToBorder(x, z) < 15
                || std::hypot(x - crateX, z - crateZ) < 15)
                continue;
            set.add(x, z, field.height(x, z), 0.45 * g);
        }
    }

    // The land inside the walls is cut into Delaunay triangles; the walls are a strip of
    // their own, so no face ever runs from a wall top out into the field.
    std::vector<Vec2> plane;
    for (const Point &p : set.points)
        plane.push_back({p.x, p.z});
    std::vector<std::array<int, 3>> triangles = delaunayTriangles(plane);
    const int firstTop = int(set.points.size());
    for (std::size_t k = 0; k < tops.size(); ++k) {
        const int a0 = firstTop + int(k), a1 = firstTop + int((k + 1) % tops.size());
        const int b0 = feet[k], b1 = feet[(k + 1) % tops.size()];
        triangles.push_back({a0, a1, b1});
        triangles.push_back({a0, b1, b0});
    }
    set.points.insert(set.points.end(), tops.begin(), tops.end());

    MeshData mesh;
    for (const Point &p : set.points) {
        mesh.positions.push_back({worldToMesh(p.x), worldToMesh(p.y), worldToMesh(p.z)});
        mesh.texCoords.push_back({(worldToMesh(p.x) - d.minX) / (d.maxX - d.minX),
                                  (d.maxZ - worldToMesh(p.z)) / (d.maxZ - d.minZ)});
    }
    double area = 0;
    for (const auto &t : triangles) {
        std::array<int, 3> v = t;
        const Vec3 a = mesh.positions[v[0]], b = mesh.positions[v[1]], c = mesh.positions[v[2]];
        if (cross(b - a, c - a).y < 0)
            std::swap(v[1], v[2]);
        area += std::fabs(cross(b - a, c - a).y) / 2;
        std::array<FaceCorner, 3> face;
        for (int k = 0; k < 3; ++k)
            face[k] = {v[k], v[k], v[k]};
        mesh.faces.push_back(face);
    }
    // Every point of the field must have ground under it.
    const double expected = (d.maxX - d.minX) * (d.maxZ - d.minZ);
    if (std::fabs(area - expected) > 1e-6 * expected) {
        std::fprintf(stderr, "artgen: track %d covers %.6f of %.6f square units\n", track, area, expected);
        std::exit(1);
    }
    assignVertexNormals(mesh);
    return mesh;
}
