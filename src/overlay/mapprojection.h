#pragma once

// The race map's arithmetic: the track fitted into the map's square as the chase camera's
// world looks from straight above. The camera's eye looks down its +z with x to the right, a
// left-handed eye, so its picture is the mirror of the physics world; the map mirrors the
// world the same way, world x to the right and world z UP the map, and then only turns
// against the picture: what the screen shows to the right of the truck lies to the right of
// its heading on the map. (The track pictures of tools/trackmap show the physics world itself
// from above, z down: the other way round.)
#include "world/trackdesign.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

struct MapProjection
{
    double scale = 1;   // map pixels per world unit
    double offsetX = 0; // where world x = 0 lands
    double offsetY = 0; // where world z = 0 lands; greater z lies higher up the map
};

// The world's rectangle (x from left to right, z from bottom to top) as large as it fits
// in `box`, centred, the same scale both ways.
MapProjection fitMap(const QRectF &worldXZ, const QRectF &box);

QPointF onMap(const MapProjection &projection, double x, double z);

// Which way a heading of (x, z) in the world points on the map, as a unit vector; a heading
// straight up or down gives none.
QPointF directionOnMap(double x, double z);

// The track's ground within its border walls, in world x and z.
QRectF trackWorldBounds(const trackdesign::Design &design);

// The track whose model is the resource at `objPath`, by its file's base name, or null.
const trackdesign::Design *designOfTrack(const QString &objPath);

// The track as the race's map shows it in `box`: the track's ground fitted inside the
// square with a little room at its edges, so the gates' rings and a truck at a border wall
// stay on the map.
MapProjection trackMapProjection(const trackdesign::Design &design, const QRectF &box);

// The road's centre line on the map, one corner every few world units, closed.
QPolygonF roadOnMap(const trackdesign::Design &design, const MapProjection &projection);
