#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

// The track's record among the bottom texts, in their font and number format: "28.933" in
// the column between the best lap and the laps driven, under the caption "record", nothing
// while the track has none. A lap that beats it is announced across the picture for a few
// seconds: "new record 27.512".
QPointF recordTextPlace(int viewHeight);
QString lapRecordText(std::optional<int> recordMs);

// How long a new record is announced, in milliseconds of the race's clock.
const int newRecordShownMs = 4000;
QString newRecordText(int recordMs);
// Centred across the view, a third of the way down, clear of the truck and the map.
QPointF newRecordTextPlace(QSize viewSize, int textWidth);
