#include "game/recordtexts.h"

#include "game/laptiming.h"
#include "game/racetexts.h"

QString lapRecordText(std::optional<int> recordMs, bool justBeaten)
{
    if (!recordMs)
        return QString();
    return (justBeaten ? QStringLiteral("new record ") : QStringLiteral("record ")) + lapTimeText(*recordMs);
}

QPointF recordTextPlace(int viewHeight)
{
    return QPointF(260, lapTextPlace(viewHeight).y());
}
