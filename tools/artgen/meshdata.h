#pragma once

// A model as the OBJ text will hold it: the three record lists and the triangles that index
// them. Indices are 0-based here; the writer adds one.

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

struct Vec2 {
    double x, y;
};

struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 normalized(Vec3 a)
{
    const double len = std::sqrt(dot(a, a));
    return len > 0 ? (1.0 / len) * a : Vec3{0, 1, 0};
}

struct FaceCorner {
    int position, texCoord, normal;
};

struct MeshData {
    std::vector<Vec3> positions; // "v"
    std::vector<Vec2> texCoords; // "vt"
    std::vector<Vec3> normals;   // "vn"
    std::vector<std::array<FaceCorner, 3>> faces;

    // The index of texture coordinate `t`, shared with an equal one already listed, so
    // seams get records of their own and everything else is written once.
    int texCoordIndex(Vec2 t)
    {
        const auto key = std::make_pair(std::llround(t.x * 1e7), std::llround(t.y * 1e7));
        const auto found = texCoordLookup.find(key);
        if (found != texCoordLookup.end())
            return found->second;
        texCoords.push_back(t);
        texCoordLookup.emplace(key, int(texCoords.size()) - 1);
        return int(texCoords.size()) - 1;
    }

private:
    std::map<std::pair<long long, long long>, int> texCoordLookup;
};

// One normal per position, the area-weighted mean of the faces round it, and every corner
// pointed at the normal of its own position (so the "vn" list runs beside the "v" list).
inline void assignVertexNormals(MeshData &mesh)
{
    std::vector<Vec3> sum(mesh.positions.size(), Vec3{0, 0, 0});
    for (const auto &face : mesh.faces) {
        const Vec3 a = mesh.positions[face[0].position], b = mesh.positions[face[1].position],
                   c = mesh.positions[face[2].position];
        const Vec3 n = cross(b - a, c - a);
        for (const FaceCorner &corner : face)
            sum[corner.position] = sum[corner.position] + n;
    }
    mesh.normals.clear();
    for (const Vec3 &n : sum)
        mesh.normals.push_back(normalized(n));
    for (auto &face : mesh.faces)
        for (FaceCorner &corner : face)
            corner.normal = corner.position;
}
