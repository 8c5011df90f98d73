/*
 * Fills a perspective matrix whose horizontal scale is the vertical one divided by the view's
 * aspect, so a view twice as wide as high halves matrix[0].
 */
#include "gfx/projection.h"

#include <cmath>

float viewAspect(int width, int height)
{
    return float(width) / float(height > 0 ? height : 1);
}

void perspectiveProjection(float matrix[16], int width, int height)
{
    const float halfAngle = 0.392625f;
    const float f = float(1.0 / std::tan(double(halfAngle)));
    for (int i = 0; i < 16; ++i)
        matrix[i] = 0.0f;
    matrix[0] = f / viewAspect(width, height);
    matrix[5] = f;
    matrix[10] = float(-999.0 / 1001.0);
    matrix[11] = float(2000.0 / 1001.0);
    matrix[14] = -1.0f;
}
