#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

// Where the race's texts stand in the 800 x 480 design, and how big they are: the frame rate
// at the top left and the speed at the top right, the lap, the best lap and the laps driven
// along the bottom, each bottom text under a small label of what it is. On a larger screen
// the design is scaled as a whole, so these keep their share of it. Capitals of an 18-pixel
// font are 13 pixels high, 1/37 of the screen's height, readable at arm's length on a
// handset and across a desk on a monitor.
const int raceTextPixelSize = 18;
const QPointF frameRateTextPlace(20, 30);

// The labels: small enough to read as a caption, not as another figure, in a grey ink.
const int raceLabelPixelSize = 12;
const QColor captionInk(40, 40, 40);

// The lap texts' baseline lies as far above the bottom edge as the frame rate's below the
// top: at y = 450 on the handset, and on the bottom edge of a view of any other height, as
// on a screen taller than 5:3 or smaller than the handset's.
QPointF lapTextPlace(int viewHeight);
QPointF bestLapTextPlace(int viewHeight);
// The laps completed in this race, two columns right of the best lap: the column between
// is the record's.
QPointF lapCountTextPlace(int viewHeight);

// The speed, its right end as far from the right edge as the frame rate's start from the
// left, on the frame rate's baseline.
QPointF speedTextPlace(int viewWidth, int textWidth);

// A label's baseline over the text at `textPlace`: it sits just above the text's capitals.
QPointF labelPlace(const QPointF &textPlace);

// "63 km/h": whole kilometres an hour, forwards or backwards.
QString speedText(float speedKmh);

// The map's square in the top right corner, under the speed: a share of the view's height,
// so that it scales with the screen, and never lower than the middle of the view, where the
// "Close" button lies, nor into the lower corners.
QRect trackMapBox(QSize viewSize);

// "gate missed", right under the map, its right end under the map's.
QPointF gateMissedTextPlace(QSize viewSize, int textWidth);
