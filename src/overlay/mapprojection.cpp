/*
 * Maps the world's x and z onto the race map. fitMap finds one scale and two offsets for a world
 * rectangle and a box, and onMap applies them to a point. trackMapProjection feeds fitMap a
 * track's bounds and an inset box, and roadOnMap runs the centre line through the result.
 */
#include "overlay/mapprojection.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

MapProjection fitMap(const QRectF &worldXZ, const QRectF &box)
{
    MapProjection projection;
    if (worldXZ.width() <= 0 || worldXZ.height() <= 0)
        return projection;
    projection.scale = std::min(box.width() / worldXZ.width(), box.height() / worldXZ.height());
    const QPointF centre = box.center();
    projection.offsetX = centre.x() - worldXZ.center().x() * projection.scale;
    // The sign is opposite to offsetX's because onMap subtracts z. With a scale of 2, a box centre
    // at 50 and a world centre at z = 10, the offset is 70, and z = 10 lands on 70 - 20 = 50.
    projection.offsetY = centre.y() + worldXZ.center().y() * projection.scale;
    return projection;
}

QPointF onMap(const MapProjection &projection, double x, double z)
{
    return QPointF(projection.offsetX + x * projection.scale, projection.offsetY - z * projection.scale);
}

QPointF directionOnMap(double x, double z)
{
    const double length = std::hypot(x, z);
    // Too short to divide by; the caller gets a zero vector.
    if (length < 1e-6)
        return QPointF(0, 0);
    return QPointF(x / length, -z / length);
}

QRectF trackWorldBounds(const trackdesign::Design &design)
{
    using trackdesign::meshToWorld;
    return QRectF(QPointF(meshToWorld(design.minX), meshToWorld(design.minZ)),
                  QPointF(meshToWorld(design.maxX), meshToWorld(design.maxZ)));
}

const trackdesign::Design *designOfTrack(const QString &objPath)
{
    const QString name = QFileInfo(objPath).completeBaseName();
    for (int track = 1; track <= 3; ++track)
        if (name == QLatin1String(trackdesign::design(track).name))
            return &trackdesign::design(track);
    return nullptr;
}

MapProjection trackMapProjection(const trackdesign::Design &design, const QRectF &box)
{
    const double inset = std::max(3.0, box.width() * 0.05);
    return fitMap(trackWorldBounds(design), box.adjusted(inset, inset, -inset, -inset));
}

QPolygonF roadOnMap(const trackdesign::Design &design, const MapProjection &projection)
{
    // Four world units between corners: at most a pixel off the curve on the largest map.
    QPolygonF line;
    for (const trackdesign::Waypoint &w : trackdesign::centreLine(design, 4.0))
        line << onMap(projection, w.x, w.z);
    // The first corner is repeated because a polyline does not close itself.
    if (!line.isEmpty())
        line << line.first();
    return line;
}
