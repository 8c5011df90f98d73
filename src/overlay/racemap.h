#pragma once

// The small map of the race: the road from above with the start gate and the lap's gates,
// and the truck as a dot with its heading. The road and the start gate are drawn once for
// each size of the view into a picture of their own; a frame adds the gates' marks, each as
// the running lap stands at it, and the truck.
#include "overlay/mapprojection.h"
#include "world/lapgates.h"

#include <LinearMath/btTransform.h>

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

// A gate missed this lap, on the map and in its text.
const QColor missedGateInk(230, 40, 200);
struct TrackInfo;

class RaceMap
{
public:
    // Without a road for the track (a model the game does not know) there is no map.
    explicit RaceMap(const TrackInfo &track);

    bool hasRoad() const { return design != nullptr; }

    // `gates` as the running lap stands at each of the track's gates; all still ahead when
    // they are not one for each.
    void draw(QPainter &painter, QSize viewSize, qreal pixelRatio, const btTransform &chassis,
              const std::vector<GateState> &gates);

    // Where the gates stand on the map of a view this size, in the lap's order.
    std::vector<QPointF> gatesOnMap(QSize viewSize) const;

    // Where the truck at `position` stands on the map of a view this size.
    QPointF truckOnMap(QSize viewSize, const btVector3 &position) const;

private:
    void paintRoad(QSize viewSize, qreal pixelRatio);

    const trackdesign::Design *design;
    btVector3 startPosition;
    btVector3 checkpoint;
    float gateRadius;
    std::vector<LapGate> gates;  // between the start and the finish, the checkpoint among them
    QPixmap road;  // the backdrop, the road and the start gate, at the view's pixel ratio
    QSize roadViewSize;
    qreal roadPixelRatio = 0;
};
