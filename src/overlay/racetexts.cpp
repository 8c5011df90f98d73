/*
 * Places the race's texts and map from the view's size and a few shared constants, so that moving
 * the frame rate's baseline moves the bottom row, the speed and the map with it.
 */
#include "overlay/racetexts.h"

#include <algorithm>
#include <cmath>

namespace {

// The bottom texts stand in columns 120 design pixels apart, wide enough for "100.5" and
// its label.
const double bottomColumnWidth = 120;
const double textMargin = 20;

QPointF bottomColumn(int column, int viewHeight)
{
    return QPointF(textMargin + column * bottomColumnWidth, viewHeight - frameRateTextPlace.y());
}

} // namespace

QPointF lapTextPlace(int viewHeight)
{
    return bottomColumn(0, viewHeight);
}

QPointF bestLapTextPlace(int viewHeight)
{
    return bottomColumn(1, viewHeight);
}

QPointF lapCountTextPlace(int viewHeight)
{
    return bottomColumn(3, viewHeight);
}

QPointF speedTextPlace(int viewWidth, int textWidth)
{
    return QPointF(viewWidth - textMargin - textWidth, frameRateTextPlace.y());
}

QPointF labelPlace(const QPointF &textPlace)
{
    return QPointF(textPlace.x(), textPlace.y() - raceTextPixelSize);
}

QString speedText(float speedKmh)
{
    // The sign goes before rounding, so -0.4 reads "0 km/h" and 62.5 reads "63 km/h".
    return QString::number(std::lround(std::fabs(double(speedKmh)))) + QLatin1String(" km/h");
}

QRect trackMapBox(QSize viewSize)
{
    // Under the speed's line, with the margin the texts keep from the edges.
    const int top = int(frameRateTextPlace.y()) + 12;
    // At 800 x 480 this is min(144, 198, 266) = 144. A view less than 84 high makes the second
    // term negative, hence the floor at 0.
    const int side = std::max(0, std::min({viewSize.height() * 3 / 10, viewSize.height() / 2 - top,
                                           viewSize.width() / 3}));
    return QRect(viewSize.width() - int(textMargin) - side, top, side, side);
}

QPointF gateMissedTextPlace(QSize viewSize, int textWidth)
{
    const QRect map = trackMapBox(viewSize);
    // Adding the width gives the true edge; QRect::right() lies one pixel short of it.
    return QPointF(map.x() + map.width() - textWidth, map.y() + map.height() + raceLabelPixelSize + 4);
}
