/*
 * Works out, words, colours and places the split, where a negative number of milliseconds means
 * ahead of the record.
 */
#include "overlay/splittexts.h"

#include "overlay/racetexts.h"

#include <cstdlib>

std::optional<int> splitAt(const std::optional<GatePassing> &lastGate, const std::vector<int> &recordGateMs,
                           int gateCount, qint64 now)
{
    if (!lastGate || int(recordGateMs.size()) != gateCount || lastGate->gate < 0 || lastGate->gate >= gateCount)
        return std::nullopt;
    // The cast matters: 3000 * 1000000 overflows a 32-bit int.
    if (now - lastGate->at >= qint64(splitShownMs) * 1000000)
        return std::nullopt;
    const int recordMs = recordGateMs[size_t(lastGate->gate)];
    if (recordMs < 0)
        return std::nullopt;
    return lastGate->lapMs - recordMs;
}

QString splitText(int splitMs)
{
    // The sign is written apart because -412 / 1000 is 0 and would lose it; the padding turns 1005
    // into "+1.005", not "+1.5".
    const int ms = std::abs(splitMs);
    return (splitMs < 0 ? QString(QChar(0x2212)) : QStringLiteral("+")) + QString::number(ms / 1000) + QLatin1Char('.')
           + QString::number(ms % 1000).rightJustified(3, QLatin1Char('0'));
}

QColor splitInk(int splitMs)
{
    return splitMs < 0 ? splitAheadInk : splitBehindInk;
}

QPointF splitTextPlace(int viewHeight)
{
    const QPointF caption = labelPlace(lapTextPlace(viewHeight));
    // On a 480-high view the baselines run 450, 432 for the caption, then 414.
    return QPointF(caption.x(), caption.y() - raceTextPixelSize);
}
