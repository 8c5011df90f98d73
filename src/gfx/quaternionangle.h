#pragma once

// A rotation quaternion (x, y, z, w) as an angle and an axis, the way the physics library's
// btQuaternion::getAngle and getAxis give them, for turning the view by a body's rotation.

// 2 acos(w), w clamped to [-1, 1], in radians.
float quaternionAngle(float w);

// (x, y, z) / sqrt(1 - w^2), or (1, 0, 0) when 1 - w^2 is below ten times the float epsilon
// (a rotation too small to have a meaningful axis).
void quaternionAxis(float x, float y, float z, float w, float axis[3]);

// Radians to degrees, rounded to float, as glRotate-style calls take them.
float angleInDegrees(float radians);
