#pragma once

#include <QPointF>
#include <QString>

#include <optional>

// The track's record beside the lap texts, in their font and number format: "record 28.933",
// nothing while the track has none; for a few seconds after a lap has beaten it,
// "new record 27.512".
QString lapRecordText(std::optional<int> recordMs, bool justBeaten);

// How long a new record is announced, in milliseconds of the race's clock.
const int newRecordShownMs = 4000;

// On the lap texts' baseline, right of the best lap.
QPointF recordTextPlace(int viewHeight);
