#pragma once

#include "meshdata.h"

#include <QImage>

// The small models, each with the texture painted for its own texture coordinates.

// The truck body: length along z (front at +z), width along x, drawn by the game at 0.65.
MeshData buildTruckMesh();
QImage paintTruckTexture();

// The wheel: a sixteen-sided tyre with its axle along x.
MeshData buildWheelMesh();
QImage paintWheelTexture();

// The crate: a cube of side 2 about the origin, every face showing the whole picture.
MeshData buildCrateMesh();
QImage paintCrateTexture();
