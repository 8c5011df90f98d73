#pragma once

// The small map of the race: the road from above with the start gate and the checkpoint,
// and the truck as a dot with its heading. The road and the gates are drawn once for each
// size of the view into a picture of their own; a frame adds the checkpoint's mark and the
// truck.
#include "overlay/mapprojection.h"

#include <LinearMath/btTransform.h>

#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;
struct TrackInfo;

class RaceMap
{
public:
    // Without a road for the track (a model the game does not know) there is no map.
    explicit RaceMap(const TrackInfo &track);

    bool hasRoad() const { return design != nullptr; }

    void draw(QPainter &painter, QSize viewSize, qreal pixelRatio, const btTransform &chassis,
              bool checkpointPassed);

    // Where the truck at `position` stands on the map of a view this size.
    QPointF truckOnMap(QSize viewSize, const btVector3 &position) const;

private:
    void paintRoad(QSize viewSize, qreal pixelRatio);

    const trackdesign::Design *design;
    btVector3 startPosition;
    btVector3 checkpoint;
    float gateRadius;
    QPixmap road;  // the backdrop, the road and the start gate, at the view's pixel ratio
    QSize roadViewSize;
    qreal roadPixelRatio = 0;
};
