/*
 * Finds the fastest of the stored laps and words the lap list and the race summary from it, with
 * times formatted by lapTimeText().
 */
#include "world/racelaps.h"

#include "world/laptiming.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Free functions have no tr() of their own; this one looks texts up under the "RaceLaps" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("RaceLaps", text);
}

} // namespace

int RaceLaps::bestIndex() const
{
    if (laps.empty())
        return -1;
    // min_element returns the first of equal minima, so an equalled best stays with the earlier
    // lap.
    return int(std::min_element(laps.begin(), laps.end()) - laps.begin());
}

std::optional<int> RaceLaps::best() const
{
    const int index = bestIndex();
    if (index < 0)
        return std::nullopt;
    return laps[size_t(index)];
}

QStringList lapListLines(const RaceLaps &laps, std::optional<int> recordMs, int most)
{
    QStringList lines;
    lines << (recordMs ? tr("Laps (record %1)").arg(lapTimeText(*recordMs)) : tr("Laps"));
    if (laps.count() == 0) {
        lines << tr("No lap completed yet");
        return lines;
    }
    // Taken over the whole race: if the best lap is older than those listed, no line is marked.
    const int best = laps.bestIndex();
    // With 12 laps and `most` 10 it starts at index 2, "lap 3"; a negative `most` lists none.
    for (int i = std::max(0, laps.count() - std::max(most, 0)); i < laps.count(); ++i) {
        const QString line = tr("lap %1  %2").arg(i + 1).arg(lapTimeText(laps.all()[size_t(i)]));
        lines << (i == best ? tr("%1  best").arg(line) : line);
    }
    return lines;
}

QString lastRaceText(const RaceLaps &laps, std::optional<int> recordMs)
{
    if (laps.count() == 0)
        return tr("Last race: no lap completed");
    const QString driven = laps.count() == 1 ? tr("1 lap") : tr("%1 laps").arg(laps.count());
    // best() holds a value here, as a race without laps has already returned.
    QString text = tr("Last race: %1, best %2").arg(driven, lapTimeText(*laps.best()));
    if (recordMs)
        text += tr(" (record %1)").arg(lapTimeText(*recordMs));
    return text;
}
