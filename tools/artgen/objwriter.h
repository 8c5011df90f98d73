#pragma once

#include "meshdata.h"

#include <QByteArray>

// The text of an OBJ export in the shape the game's loader reads: CRLF line ends, a comment,
// "mtllib", "o", "g", "usemtl" and "s" lines, then every "v", every "vt", every "vn" and
// finally the triangles with all three indices; the last line is a face.
QByteArray objText(const MeshData &mesh, const char *name, const char *material);

// A number with seven decimals, the same in every locale.
QByteArray fixedNumber(double value);
