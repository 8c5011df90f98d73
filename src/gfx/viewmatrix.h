#pragma once

// The game's matrix arithmetic on arrays of 16 floats handed to GL unchanged. Read as GL reads
// them (element 4j + i is row i, column j), each operation multiplies on the right, as
// glRotate and glTranslate do; read as M[r][c] = element 4r + c, it multiplies on the left.

// M = R x M, R the rotation by angleDegrees about (x, y, z) as glRotate forms it. The axis
// is normalised unless it has length 0, in which case the rotation degenerates to c*I.
void rotateView(float m[16], float angleDegrees, float x, float y, float z);
// The same with the angle in radians, as the physics library's quaternions give it.
void rotateViewRadians(float m[16], double angleRadians, float x, float y, float z);

// Moves the origin of M by (tx, ty, tz) in M's own axes.
void translateView(float m[16], float tx, float ty, float tz);
