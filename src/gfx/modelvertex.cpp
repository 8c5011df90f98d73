/*
 * Copies the loader's three separate lists into one record per corner, sharing none between
 * triangles: corner 2 takes positions and normals 6 to 8 and texture coordinates 4 and 5.
 */
#include "gfx/modelvertex.h"

#include "gfx/objloader.h"

std::vector<ModelVertex> interleaveCorners(const ObjCorners &corners)
{
    const int count = corners.cornerCount();
    std::vector<ModelVertex> vertices(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        ModelVertex &vertex = vertices[size_t(k)];
        for (int i = 0; i < 3; ++i) {
            vertex.position[i] = corners.positions[size_t(3 * k + i)];
            vertex.normal[i] = corners.normals[size_t(3 * k + i)];
        }
        for (int i = 0; i < 2; ++i)
            vertex.texCoord[i] = corners.texCoords[size_t(2 * k + i)];
    }
    return vertices;
}
