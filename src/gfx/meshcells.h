#pragma once

#include "gfx/modelvertex.h"

#include <vector>

// A track is one large mesh that the camera looks across: drawn in the order its file lists
// the triangles, a far hill is often painted first and then painted over by the road in front
// of it. Sorted once into cells of a grid over the ground, and the cells drawn nearest first,
// the depth test turns away most hidden fragments before they are shaded; cells wholly off
// the screen are not drawn at all.
struct MeshCell
{
    int first = 0; // the cell's first vertex in the buffer; its triangles follow each other
    int count = 0; // vertices, three a triangle
    float low[3] = {0, 0, 0};  // the bounding box of its vertices, in model coordinates
    float high[3] = {0, 0, 0};
};

// Puts the triangles into cells by where their centres fall on a grid of cellsPerSide ×
// cellsPerSide over the mesh's x–z extent, keeping the file's order within each cell, and
// returns the cells that hold any. The vertices are reordered in place, triangle by triangle.
std::vector<MeshCell> sortIntoCells(std::vector<ModelVertex> &vertices, int cellsPerSide);

// Whether a box in model coordinates lies wholly outside the picture: every corner, scaled
// as the vertex shader scales it and taken through modelView and projection (GL's column
// order), beyond one and the same side of the view volume.
bool boxOffScreen(const float low[3], const float high[3], float scale, const float modelView[16],
                  const float projection[16]);

// The cells a frame draws, nearest the eye first by the distance of their centres in view
// space; the ones wholly off the screen are left out.
void cellsNearestFirst(const std::vector<MeshCell> &cells, float scale, const float modelView[16],
                       const float projection[16], std::vector<int> &order);
