#ifndef PROJECTION_H
#define PROJECTION_H

// The game's perspective projection for a view of width x height pixels, element (r, c)
// at index 4r + c, handed to GL unchanged. The field of view is 45 degrees (22.5 either
// side, converted with pi taken as 3.141) and the depth terms are those of near -1 and far 1000.
void perspectiveProjection(float matrix[16], int width, int height);

// The aspect of a view, width over height, as a float; a view of no height counts as one pixel high.
float viewAspect(int width, int height);

#endif
