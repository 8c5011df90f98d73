#include "gfx/meshcells.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Element i of a column-ordered matrix times the point (x, y, z, 1).
void transformPoint(const float m[16], const float in[3], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i];
}

void viewPoint(const float point[3], float scale, const float modelView[16], float out[4])
{
    const float scaled[3] = {point[0] * scale, point[1] * scale, point[2] * scale};
    transformPoint(modelView, scaled, out);
}

} // namespace

std::vector<MeshCell> sortIntoCells(std::vector<ModelVertex> &vertices, int cellsPerSide)
{
    const size_t triangles = vertices.size() / 3;
    if (triangles == 0 || cellsPerSide < 1)
        return {};
    float lowX = vertices[0].position[0], highX = lowX, lowZ = vertices[0].position[2], highZ = lowZ;
    for (size_t k = 0; k < triangles * 3; ++k) {
        lowX = std::min(lowX, vertices[k].position[0]);
        highX = std::max(highX, vertices[k].position[0]);
        lowZ = std::min(lowZ, vertices[k].position[2]);
        highZ = std::max(highZ, vertices[k].position[2]);
    }
    const float sizeX = std::max(highX - lowX, 1e-6f), sizeZ = std::max(highZ - lowZ, 1e-6f);
    auto slot = [cellsPerSide](float at, float low, float size) {
        return std::clamp(int((at - low) / size * float(cellsPerSide)), 0, cellsPerSide - 1);
    };
    std::vector<std::pair<int, size_t>> keyed(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const ModelVertex *corner = &vertices[3 * t];
        const float x = (corner[0].position[0] + corner[1].position[0] + corner[2].position[0]) / 3.0f;
        const float z = (corner[0].position[2] + corner[1].position[2] + corner[2].position[2]) / 3.0f;
        keyed[t] = {slot(z, lowZ, sizeZ) * cellsPerSide + slot(x, lowX, sizeX), t};
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<ModelVertex> sorted;
    sorted.reserve(triangles * 3);
    std::vector<MeshCell> cells;
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i == 0 || keyed[i].first != keyed[i - 1].first) {
            MeshCell cell;
            cell.first = int(sorted.size());
            for (int a = 0; a < 3; ++a)
                cell.low[a] = cell.high[a] = vertices[3 * keyed[i].second].position[a];
            cells.push_back(cell);
        }
        MeshCell &cell = cells.back();
        for (int c = 0; c < 3; ++c) {
            const ModelVertex &vertex = vertices[3 * keyed[i].second + c];
            for (int a = 0; a < 3; ++a) {
                cell.low[a] = std::min(cell.low[a], vertex.position[a]);
                cell.high[a] = std::max(cell.high[a], vertex.position[a]);
            }
            sorted.push_back(vertex);
        }
        cell.count += 3;
    }
    // A trailing part-triangle, which draws nothing, stays at the end.
    for (size_t k = triangles * 3; k < vertices.size(); ++k)
        sorted.push_back(vertices[k]);
    vertices = std::move(sorted);
    return cells;
}

bool boxOffScreen(const float low[3], const float high[3], float scale, const float modelView[16],
                  const float projection[16])
{
    // Bit p of `outside` stays set while every corner so far lies beyond plane p.
    int outside = 0x3f;
    for (int corner = 0; corner < 8; ++corner) {
        const float point[3] = {(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                                (corner & 4) ? high[2] : low[2]};
        float view[4], clip[4];
        viewPoint(point, scale, modelView, view);
        transformPoint(projection, view, clip);
        int beyond = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (clip[axis] < -clip[3])
                beyond |= 1 << (2 * axis);
            if (clip[axis] > clip[3])
                beyond |= 2 << (2 * axis);
        }
        outside &= beyond;
        if (!outside)
            return false;
    }
    return true;
}

void cellsNearestFirst(const std::vector<MeshCell> &cells, float scale, const float modelView[16],
                       const float projection[16], std::vector<int> &order)
{
    static thread_local std::vector<std::pair<float, int>> byDistance;
    byDistance.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
        const MeshCell &cell = cells[i];
        if (boxOffScreen(cell.low, cell.high, scale, modelView, projection))
            continue;
        const float centre[3] = {(cell.low[0] + cell.high[0]) / 2, (cell.low[1] + cell.high[1]) / 2,
                                 (cell.low[2] + cell.high[2]) / 2};
        float view[4];
        viewPoint(centre, scale, modelView, view);
        byDistance.push_back({view[0] * view[0] + view[1] * view[1] + view[2] * view[2], int(i)});
    }
    std::sort(byDistance.begin(), byDistance.end());
    order.clear();
    for (const auto &entry : byDistance)
        order.push_back(entry.second);
}
