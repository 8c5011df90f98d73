#pragma once

#include "meshdata.h"

#include <QImage>

// The track's 1024 x 1024 texture: the land shaded by its own slopes (the game's shaders
// light nothing, so the light is painted in), the road with its lines, kerbs, start and
// checkpoint markings, and the crate site, all laid on the mesh's planar coordinates.
QImage paintTrackTexture(int track, const MeshData &mesh);
