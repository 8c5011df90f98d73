#pragma once

#include "records/ghostcar.h"
#include "records/recordstore.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class RecordKeeper;

// One race's part in its track's records: the record read as the race opens, each lap
// recorded step by step and kept when it beats the record, the ghost truck driving the
// record's lap, and how long a new record is announced. Times are the race's clock, in
// nanoseconds. A race that keeps no records (--no-records, or a track without a number)
// reads and keeps nothing and has no ghost.
class RaceRecords
{
public:
    // A new record is announced for this long after the step that drove it.
    explicit RaceRecords(int newRecordShownMs);
    ~RaceRecords();

    RaceRecords(const RaceRecords &) = delete;
    RaceRecords &operator=(const RaceRecords &) = delete;

    // The track's record and its ghost, read off the GUI thread from the folder.
    void start(int track, const QString &folder = playerRecordsFolder());
    bool kept() const { return keeper != nullptr; }
    bool recordsRead() const;

    // A lap begins at this step (the race's start): the ghost is recorded from it.
    void startLap(const GhostSample &first);
    // The step recorded last, which the sample of the next follows.
    const GhostSample *lastRecorded() const { return ghost.lastRecorded(); }
    // At every step: the record read by now, if it has just come, and the ghost one step on.
    void step(const GhostSample &now);
    // At a step before the lap has begun (the count at the start): the record read by now, if
    // it has just come; the ghost waits at its lap's start.
    void waitAtStart();
    // A lap beating the record is the record at once, announced, as the ghost of the next
    // laps and in the folder, with the tuning it was driven with and its time at each gate.
    // The next lap begins with `nextLapStart`.
    void lapCompleted(int lapMs, qint64 stepTime, const CarSettings &tuning, const GhostSample &nextLapStart,
                      const std::vector<int> &gateMs = {});

    // Where the ghost is at this fraction of the way from the last step to the next: false
    // when there is nothing to draw.
    bool ghostPlaces(double fraction, const WheelMount mounts[GhostSample::wheels], btTransform &chassis,
                     btTransform wheels[GhostSample::wheels]) const;
    void toggleGhost() { ghost.toggleShown(); }
    bool racesAGhost() const { return ghost.hasLap(); }

    // The record's time as this race knows it: none until one is read or driven.
    std::optional<int> recordMs() const { return recordLapMs; }
    // The record lap's time at each gate: none for a record kept before gates were.
    const std::vector<int> &recordGateMs() const { return recordGates; }
    bool newRecordAnnounced(qint64 now) const { return now < newRecordUntil; }

private:
    void takeRecordRead();

    const qint64 newRecordShownNs;
    int track = 0;
    std::unique_ptr<RecordKeeper> keeper;  // none when no records are kept
    std::optional<int> recordLapMs;
    std::vector<int> recordGates;
    qint64 newRecordUntil = 0;
    GhostCar ghost;
};
