#pragma once

#include "meshdata.h"

#include <array>
#include <vector>

// The Delaunay triangulation of points in the plane (Bowyer-Watson), each triangle counter-
// clockwise in (x, y). Points must be distinct; the result covers their convex hull.
std::vector<std::array<int, 3>> delaunayTriangles(const std::vector<Vec2> &points);
