#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The laps of one race, in the order they were driven, and what the player reads of them:
// the pause screen's list and the tuning screen's line once the race has ended. Times in
// milliseconds, written as the lap texts are ("28.933").
class RaceLaps
{
public:
    void add(int lapMs) { laps.push_back(lapMs); }
    int count() const { return int(laps.size()); }
    // The fastest, none before the first lap; of two as fast, the first.
    std::optional<int> best() const;
    // The index of the fastest lap, -1 before the first.
    int bestIndex() const;
    const std::vector<int> &all() const { return laps; }

private:
    std::vector<int> laps;
};

// The pause screen's lines about the laps: a heading with the track's record where it has
// one ("Laps (record 27.501)"), then the last `most` laps oldest first, each with its number
// in the race, the best of the whole race marked ("lap 3  28.933  best"); without a lap,
// "No lap completed yet".
QStringList lapListLines(const RaceLaps &laps, std::optional<int> recordMs, int most = 10);

// The tuning screen's line about the race that ended: "Last race: 3 laps, best 28.933
// (record 27.501)", the record left out while the track has none; "Last race: no lap
// completed".
QString lastRaceText(const RaceLaps &laps, std::optional<int> recordMs);
