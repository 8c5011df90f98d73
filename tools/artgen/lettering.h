#pragma once

#include <QPainterPath>

// The game's name in block capitals, drawn from our own outlines (no font, so the picture is
// the same wherever it is made). The path starts at (0, 0), top left, capitals `capHeight` tall.
QPainterPath titleOutline(double capHeight);
