/*
 * Triangulates a point set by adding its points one at a time to a list of triangles that starts
 * as a single huge one. Each point removes the triangles whose circumcircle holds it, then joins
 * itself to the rim of the hole. Triangles carry indices into one shared point array, with the
 * three helper corners last, so an index test finds them at the end.
 */
#include "delaunay.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

struct Triangle {
    std::array<int, 3> v;
    double cx, cy, r2; // circumcircle
};

Triangle makeTriangle(const std::vector<Vec2> &p, int a, int b, int c)
{
    const double ax = p[a].x, ay = p[a].y, bx = p[b].x, by = p[b].y, cx = p[c].x, cy = p[c].y;
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // Swapping only the indices is enough: the centre comes out the same for either winding, as
    // numerator and d change sign together. For (0,0), (0,1), (1,0), d is -2 and the centre (0.5,
    // 0.5).
    if (d < 0)
        std::swap(b, c);
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    return {{a, b, c}, ux, uy, (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy)};
}

} // namespace

std::vector<std::array<int, 3>> delaunayTriangles(const std::vector<Vec2> &input)
{
    std::vector<Vec2> p = input;
    // Reads p[0], so the input must not be empty.
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2 &q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const double span = std::max(maxX - minX, maxY - minY), midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    const int n = int(p.size());
    // A triangle far round everything; its corners and every triangle touching them go at the end.
    p.push_back({midX - 40 * span, midY - 30 * span});
    p.push_back({midX + 40 * span, midY - 30 * span});
    p.push_back({midX, midY + 40 * span});
    std::vector<Triangle> triangles{makeTriangle(p, n, n + 1, n + 2)};

    for (int i = 0; i < n; ++i) {
        const Vec2 q = p[i];
        std::map<std::pair<int, int>, int> edges; // cavity edges, counted
        std::vector<Triangle> kept;
        for (const Triangle &t : triangles) {
            const double dx = q.x - t.cx, dy = q.y - t.cy;
            // A point on the circle, give or take rounding, leaves the triangle in place.
            if (dx * dx + dy * dy < t.r2 * (1 - 1e-12)) {
                for (int k = 0; k < 3; ++k) {
                    int a = t.v[k], b = t.v[(k + 1) % 3];
                    ++edges[{std::min(a, b), std::max(a, b)}];
                }
            } else {
                kept.push_back(t);
            }
        }
        triangles.swap(kept);
        // An edge counted twice lay between two removed triangles and vanishes; one counted once
        // is on the rim.
        for (const auto &edge : edges)
            if (edge.second == 1)
                triangles.push_back(makeTriangle(p, edge.first.first, edge.first.second, i));
    }

    std::vector<std::array<int, 3>> result;
    for (const Triangle &t : triangles)
        if (t.v[0] < n && t.v[1] < n && t.v[2] < n)
            result.push_back(t.v);
    // A fixed order, whatever order the cavities left them in.
    std::sort(result.begin(), result.end());
    return result;
}
