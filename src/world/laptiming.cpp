/*
 * Holds the stateless arithmetic and wording behind gates, frame rate and lap times.
 */
#include "world/laptiming.h"

#include <cmath>

bool insideGate(const btVector3 &position, const btVector3 &centre, float radius)
{
    const float dx = position.x() - centre.x();
    const float dy = position.y() - centre.y();
    const float dz = position.z() - centre.z();
    return std::sqrt(dx * dx + dy * dy + dz * dz) < radius;
}

double frameRate(int frames, int elapsedMs, double previousRate)
{
    if (elapsedMs <= 0)
        return previousRate;
    // 30 frames in 500 ms give 60.
    return frames / (elapsedMs / 1000.0);
}

QString frameRateText(double rate)
{
    QString text;
    text.setNum(rate, 'f', 2);
    return text + QLatin1String(" fps");
}

QString lapTimeText(int milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'g', 6);
}

int bestLapAfter(std::optional<int> bestMs, int lapMs)
{
    // An equal time keeps the old best; an empty one lets any lap through.
    if (bestMs && *bestMs <= lapMs)
        return *bestMs;
    return lapMs;
}

QString bestLapText(std::optional<int> bestMs)
{
    // Only the text uses the placeholder; bestLapAfter() never compares with it, so a slower first
    // lap still becomes the best.
    return lapTimeText(bestMs.value_or(noBestLapMs));
}
