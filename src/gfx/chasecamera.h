#pragma once

#include <LinearMath/btQuaternion.h>

// The chase camera: behind and above the truck, looking down at it and turning with it.

// The fixed look-at rotation the camera starts from, looking along (6, 5, 0) with +y up.
void chaseCameraStart(float view[16]);

// The rest of the camera, after the projection is uploaded: the tilt and offset behind
// the truck, the turn against the chassis's yaw (only the y part of its axis is used, so
// a level truck's identity rotation leaves the view as it is) and the move to the truck.
void chaseCameraFollow(float view[16], const btQuaternion &chassisOrientation,
                       float carX, float carY, float carZ);

// Turns the view by a body's rotation, as a model is drawn in its own frame.
void turnViewBy(float view[16], const btQuaternion &rotation);
