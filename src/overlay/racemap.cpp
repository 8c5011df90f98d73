/*
 * Draws the race's small map in two layers. paintRoad renders the pane, road and start ring into a
 * pixmap, which draw renews when the view's size or pixel ratio changes; the gates and the truck
 * go over it on each call. Both layers take their projection from projectionFor, which keeps the
 * marks on the road. A track without a design has no map, and the public methods test for that
 * before they use the pointer.
 */
#include "overlay/racemap.h"

#include "world/trackgates.h"
#include "world/trackinfo.h"
#include "overlay/racetexts.h"

#include <LinearMath/btMatrix3x3.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

MapProjection projectionFor(const trackdesign::Design &design, QSize viewSize)
{
    return trackMapProjection(design, trackMapBox(viewSize));
}

double gateOnMap(float gateRadius, const MapProjection &projection)
{
    // In map pixels, but never under 3, so that a gate stays visible on a small map.
    return std::max(3.0, double(gateRadius) * projection.scale);
}

} // namespace

RaceMap::RaceMap(const TrackInfo &track)
    : design(designOfTrack(track.objPath)), startPosition(track.startPosition), checkpoint(track.checkpoint),
      gateRadius(track.gateRadius), gates(trackGates(track).along)
{
}

std::vector<QPointF> RaceMap::gatesOnMap(QSize viewSize) const
{
    std::vector<QPointF> places;
    // The list is empty without a design, even if the track has gates.
    if (!design)
        return places;
    const MapProjection projection = projectionFor(*design, viewSize);
    for (const LapGate &gate : gates)
        places.push_back(onMap(projection, gate.centre.x(), gate.centre.z()));
    return places;
}

QPointF RaceMap::truckOnMap(QSize viewSize, const btVector3 &position) const
{
    if (!design)
        return QPointF();
    return onMap(projectionFor(*design, viewSize), position.x(), position.z());
}

void RaceMap::paintRoad(QSize viewSize, qreal pixelRatio)
{
    const QRect box = trackMapBox(viewSize);
    // Sized in device pixels; with the ratio set on the next line, painting goes on in view
    // pixels. A box 100 wide at ratio 2 gives a pixmap 200 wide.
    road = QPixmap(box.size() * pixelRatio);
    road.setDevicePixelRatio(pixelRatio);
    road.fill(Qt::transparent);
    // Size and ratio are remembered as the key by which draw tells whether this picture still
    // fits.
    roadViewSize = viewSize;
    roadPixelRatio = pixelRatio;

    MapProjection projection = projectionFor(*design, viewSize);
    // The projection is in the view's coordinates, while the pixmap starts at the box's corner.
    // With the box at x = 500, a point at 560 in the view belongs at 60 in the picture.
    projection.offsetX -= box.x();
    projection.offsetY -= box.y();

    QPainter p(&road);
    p.setRenderHint(QPainter::Antialiasing);
    // A dim pane, so the road reads over the sky and the hills alike.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(QRectF(0, 0, box.width(), box.height()), 6, 6);
    const QPolygonF line = roadOnMap(*design, projection);
    p.setBrush(Qt::NoBrush);
    // The dark line is 5 wide and the light one over it 3, which leaves a dark edge of one pixel
    // on either side.
    p.setPen(QPen(QColor(20, 20, 20), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.setPen(QPen(QColor(225, 225, 225), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    // The start gate: a white ring round the start.
    p.setPen(QPen(Qt::white, 2));
    const double ring = gateOnMap(gateRadius, projection);
    p.drawEllipse(onMap(projection, startPosition.x(), startPosition.z()), ring, ring);
}

void RaceMap::draw(QPainter &painter, QSize viewSize, qreal pixelRatio, const btTransform &chassis,
                   const std::vector<GateState> &gateStates)
{
    if (!design)
        return;
    // paintRoad uses the design unchecked, so this has to stay behind the test above.
    if (road.isNull() || roadViewSize != viewSize || roadPixelRatio != pixelRatio)
        paintRoad(viewSize, pixelRatio);
    painter.drawPixmap(trackMapBox(viewSize).topLeft(), road);

    const MapProjection projection = projectionFor(*design, viewSize);
    painter.save();
    // A gate still to pass is an orange ring, the checkpoint's as large as its gate, the
    // others small dots on the road; once passed this lap it is filled green, and a gate
    // missed is filled magenta: the lap will not count.
    const std::vector<QPointF> places = gatesOnMap(viewSize);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        // States are matched to gates by index, which holds only when both lists are equally long.
        const GateState state = gateStates.size() == gates.size() ? gateStates[i] : GateState::ahead;
        // An exact comparison of coordinates: a centre that differs at all from the checkpoint
        // gets the small dot.
        const bool isCheckpoint = gates[i].centre == checkpoint;
        const double ring = isCheckpoint ? gateOnMap(gateRadius, projection) : 3.0;
        if (state == GateState::passed) {
            painter.setPen(QPen(QColor(0, 90, 0), 1));
            painter.setBrush(QColor(60, 220, 60));
        } else if (state == GateState::missed) {
            painter.setPen(QPen(QColor(90, 0, 60), 1));
            painter.setBrush(missedGateInk);
        } else {
            painter.setPen(QPen(QColor(255, 150, 0), 2));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(places[i], ring, ring);
    }

    // The truck: a yellow dot with a black rim and a stroke the way its nose points.
    const btVector3 nose = chassis.getBasis().getColumn(2);
    const QPointF at = onMap(projection, chassis.getOrigin().x(), chassis.getOrigin().z());
    // The stroke reaches 9 pixels from the dot's centre, 5 beyond its radius of 4. With the nose
    // straight up or down the direction is zero, and the stroke shrinks to a point under the dot.
    const QPointF ahead = at + directionOnMap(nose.x(), nose.z()) * 9.0;
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at, ahead);
    painter.setPen(QPen(QColor(255, 220, 0), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at, ahead);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(QColor(255, 220, 0));
    painter.drawEllipse(at, 4.0, 4.0);
    painter.restore();
}
