#pragma once

#include <cstddef>
#include <vector>

struct ObjCorners;

// One vertex of a model's buffer: 32 bytes, records back to back. The shader's attribute
// arrays 0, 1 and 2 point at the three fields with a stride of one record.
struct ModelVertex {
    float position[3];
    float texCoord[2];
    float normal[3];
};

static_assert(sizeof(ModelVertex) == 32, "the vertex buffer's stride is 32 bytes");
static_assert(offsetof(ModelVertex, position) == 0, "position at byte 0");
static_assert(offsetof(ModelVertex, texCoord) == 12, "texture coordinate at byte 12");
static_assert(offsetof(ModelVertex, normal) == 20, "normal at byte 20");

// Record k from corner k of the loader's lists; consecutive triples are the triangles.
std::vector<ModelVertex> interleaveCorners(const ObjCorners &corners);
