#pragma once

// The split at a gate: the running lap's time there against the record lap's at the same gate,
// shown for a few seconds after the gate, in the lap clock's column just over its caption.
#include "world/laptimer.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

const int splitShownMs = 3000;
const QColor splitAheadInk(0, 150, 0);
const QColor splitBehindInk(210, 20, 20);

// The lap's time at the gate last passed less the record lap's there, while it is shown at
// `now` (the race's clock, in nanoseconds): none without a gate passed, after splitShownMs,
// or without the record's time at each of the track's `gateCount` gates.
std::optional<int> splitAt(const std::optional<GatePassing> &lastGate, const std::vector<int> &recordGateMs,
                           int gateCount, qint64 now);

// "−0.412" (a minus sign, U+2212) ahead of the record, "+0.412" behind, three decimals
// however large. A lap level with the record is "+0.000": a tie does not beat a record.
QString splitText(int splitMs);
// Green ahead, red behind or level.
QColor splitInk(int splitMs);

QPointF splitTextPlace(int viewHeight);
