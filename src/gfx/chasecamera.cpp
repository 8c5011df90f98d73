#include "gfx/chasecamera.h"

#include "gfx/quaternionangle.h"
#include "gfx/viewmatrix.h"

#include <cstring>

void chaseCameraStart(float view[16])
{
    // The single-precision values of the look-at rotation; its side vector is not
    // normalised, which widens the picture a little.
    static const float lookAt[16] = {
        0.0f,        -0.49180332f, -0.76822132f, 0.0f,
        0.0f,        0.59016401f,  -0.6401844f,  0.0f,
        0.76822132f, 0.0f,         -0.0f,        0.0f,
        0.0f,        0.0f,         0.0f,         1.0f,
    };
    std::memcpy(view, lookAt, sizeof lookAt);
}

void chaseCameraFollow(float view[16], const btQuaternion &chassisOrientation,
                       float carX, float carY, float carZ)
{
    rotateView(view, 12.0f, 0.0f, 0.0f, 1.0f);
    translateView(view, -3.0f, -3.0f, 0.0f);

    float axis[3];
    quaternionAxis(chassisOrientation.x(), chassisOrientation.y(), chassisOrientation.z(),
                   chassisOrientation.w(), axis);
    const float yaw = angleInDegrees(quaternionAngle(chassisOrientation.w()));
    rotateView(view, -yaw, 0.0f, axis[1], 0.0f);

    rotateView(view, -90.0f, 0.0f, 1.0f, 0.0f);
    translateView(view, -carX, -carY, -carZ);
}

void turnViewBy(float view[16], const btQuaternion &rotation)
{
    float axis[3];
    quaternionAxis(rotation.x(), rotation.y(), rotation.z(), rotation.w(), axis);
    rotateView(view, angleInDegrees(quaternionAngle(rotation.w())), axis[0], axis[1], axis[2]);
}
