#pragma once

#include <QString>

#include <vector>

class QIODevice;
class btTriangleMesh;

// The loader's per-corner lists: one entry per triangle corner, in face order, ready to be
// interleaved into a non-indexed vertex buffer. Entry k of each list belongs to corner k.
struct ObjCorners {
    std::vector<float> positions; // x, y, z per corner, unscaled
    std::vector<float> texCoords; // u, v per corner, with the 1e-8 bias
    std::vector<float> normals;   // x, y, z per corner, as written

    int cornerCount() const { return int(positions.size() / 3); }
};

// Reads one OBJ text (the subset of "v", "vt", "vn" and "f" that the game's models use) into
// `corners` and into a new triangle mesh holding the same triangles, which the caller owns.
// A path that does not open reads as an empty text. Nothing is reported: a broken record or
// face is passed over, by the rules written down in objloader.cpp.
btTriangleMesh *loadObjMesh(const QString &objPath, ObjCorners &corners);
// The same, from a device that is already open for reading.
btTriangleMesh *loadObjMesh(QIODevice &device, ObjCorners &corners);
