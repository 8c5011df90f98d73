/*
 * Rotates and translates a 16-float matrix in place. rotateView only converts degrees to radians
 * and leaves the work to rotateViewRadians.
 */
#include "gfx/viewmatrix.h"

#include <cmath>
#include <cstring>

void rotateViewRadians(float m[16], double angleRadians, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    const float c = float(std::cos(angleRadians));
    const float s = float(std::sin(angleRadians));
    const float k = 1.0f - c;

    const float r[16] = {
        c + x * x * k,     x * y * k + z * s, x * z * k - y * s, 0.0f,
        x * y * k - z * s, c + y * y * k,     y * z * k + x * s, 0.0f,
        x * z * k + y * s, y * z * k - x * s, c + z * z * k,     0.0f,
        0.0f,              0.0f,              0.0f,              1.0f,
    };
    // Each element of the result needs a whole column of the old m, so the product is built apart
    // and copied back at the end.
    float product[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k4 = 0; k4 < 4; ++k4)
                sum += r[4 * row + k4] * m[4 * k4 + column];
            product[4 * row + column] = sum;
        }
    }
    std::memcpy(m, product, sizeof product);
}

void rotateView(float m[16], float angleDegrees, float x, float y, float z)
{
    rotateViewRadians(m, double(angleDegrees) * M_PI / 180.0, x, y, z);
}

void translateView(float m[16], float tx, float ty, float tz)
{
    // Only elements 12 to 15 change: on an identity matrix, a move by (1, 2, 3) leaves 1, 2, 3, 1
    // there.
    for (int column = 0; column < 4; ++column)
        m[12 + column] += tx * m[column] + ty * m[4 + column] + tz * m[8 + column];
}
