#include "overlay/recordtexts.h"

#include "world/laptiming.h"
#include "overlay/racetexts.h"

QPointF recordTextPlace(int viewHeight)
{
    // One column on from the best lap, as the best lap is from the lap.
    return bestLapTextPlace(viewHeight) * 2 - lapTextPlace(viewHeight);
}

QString lapRecordText(std::optional<int> recordMs)
{
    return recordMs ? lapTimeText(*recordMs) : QString();
}

QString newRecordText(int recordMs)
{
    return QStringLiteral("new record ") + lapTimeText(recordMs);
}

QPointF newRecordTextPlace(QSize viewSize, int textWidth)
{
    return QPointF((viewSize.width() - textWidth) / 2.0, viewSize.height() / 3.0);
}
