#pragma once

// What the loader promises about its two results, checked by the loader's tests and by its
// fuzz target alike.
#include "gfx/objloader.h"

#include <btBulletCollisionCommon.h>

#include <cstring>

// What differs between the collision mesh and the corner lists, or nullptr: lists of equal
// length, three corners per triangle, 32-bit indices and four-component vertices, and triangle
// i made of corner positions 3i..3i+2 with a zero fourth component.
inline const char *objMeshDifference(const btTriangleMesh &mesh, const ObjCorners &corners)
{
    const size_t cornerCount = corners.positions.size() / 3;
    if (corners.positions.size() != cornerCount * 3 || corners.texCoords.size() != cornerCount * 2
        || corners.normals.size() != cornerCount * 3)
        return "corner lists of unequal length";
    if (size_t(mesh.getNumTriangles()) * 3 != cornerCount)
        return "triangles are not corners / 3";

    const unsigned char *vertexBase = nullptr;
    const unsigned char *indexBase = nullptr;
    int vertexCount, vertexStride, indexStride, triangleCount;
    PHY_ScalarType vertexType, indexType;
    mesh.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride,
                                          &indexBase, indexStride, triangleCount, indexType, 0);
    const char *difference = nullptr;
    if (vertexType != PHY_FLOAT || vertexStride != 4 * int(sizeof(float))
        || indexType != PHY_INTEGER)
        difference = "mesh is not of 32-bit indices and four-component vertices";
    else if (size_t(triangleCount) * 3 != cornerCount)
        difference = "mesh part holds other triangles";
    for (int i = 0; !difference && i < triangleCount; ++i) {
        const auto *indices = reinterpret_cast<const int *>(indexBase + size_t(i) * indexStride);
        for (int k = 0; !difference && k < 3; ++k) {
            if (indices[k] < 0 || indices[k] >= vertexCount) {
                difference = "mesh index outside its vertices";
                break;
            }
            const auto *vertex =
                reinterpret_cast<const float *>(vertexBase + size_t(indices[k]) * vertexStride);
            const float *corner = &corners.positions[size_t(3 * i + k) * 3];
            if (std::memcmp(vertex, corner, 3 * sizeof(float)) != 0)
                difference = "mesh vertex is not its corner position";
            else if (vertex[3] != 0.0f)
                difference = "mesh vertex has a fourth component";
        }
    }
    mesh.unLockReadOnlyVertexBase(0);
    return difference;
}
