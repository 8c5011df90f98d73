/*
 * Joins one race to its track's stored record. A RecordKeeper reads and writes the files on its
 * own thread, while the ghost car records the current lap and races the record's. After start
 * makes the keeper, step and waitAtStart poll it for the record, and lapCompleted measures
 * finished laps against it.
 */
#include "records/racerecords.h"

#include "records/recordkeeper.h"

#include <QDateTime>

// Widened before multiplying: 3000 ms is 3,000,000,000 ns, more than a 32-bit int holds.
RaceRecords::RaceRecords(int newRecordShownMs)
    : newRecordShownNs(qint64(newRecordShownMs) * 1000000)
{
}

// The keeper writes every record still waiting before it goes.
RaceRecords::~RaceRecords() = default;

void RaceRecords::start(int track, const QString &folder)
{
    this->track = track;
    if (recordsKept() && track > 0)
        keeper = std::make_unique<RecordKeeper>(track, folder);
}

bool RaceRecords::recordsRead() const
{
    return keeper && keeper->loadFinished();
}

void RaceRecords::startLap(const GhostSample &first)
{
    ghost.startLap(first);
}

void RaceRecords::step(const GhostSample &now)
{
    if (!keeper)
        return;
    takeRecordRead();
    ghost.step(now);
}

void RaceRecords::waitAtStart()
{
    if (keeper)
        takeRecordRead();
}

// The read can finish after a lap has already set a record: with 28933 ms driven, a stored 29000
// ms is dropped.
void RaceRecords::takeRecordRead()
{
    RecordStore::Kept read;
    if (keeper->takeLoaded(read) && read.record && (!recordLapMs || read.record->lapMs < *recordLapMs)) {
        recordLapMs = read.record->lapMs;
        recordGates = read.record->gateMs;
        ghost.race(read.ghost ? std::make_shared<const GhostLap>(std::move(*read.ghost)) : nullptr);
    }
}

// The race's best lap goes on as the best of this race; the record is the best ever.
void RaceRecords::lapCompleted(int lapMs, qint64 stepTime, const CarSettings &tuning,
                               const GhostSample &nextLapStart, const std::vector<int> &gateMs)
{
    if (!keeper)
        return;
    // An equal time leaves the standing record, as the store does when it compares again under its
    // lock.
    if (!recordLapMs || lapMs < *recordLapMs) {
        recordLapMs = lapMs;
        recordGates = gateMs;
        newRecordUntil = stepTime + newRecordShownNs;
        // Fetched before startLap below begins recording the next lap.
        std::shared_ptr<const GhostLap> lap = ghost.recordedLap(track, lapMs);
        ghost.race(lap);
        LapRecord record;
        record.track = track;
        record.lapMs = lapMs;
        record.date = QDateTime::currentDateTimeUtc();
        record.tuning = tuning;
        record.gateMs = gateMs;
        keeper->keep(record, std::move(lap));
    }
    ghost.startLap(nextLapStart);
}

bool RaceRecords::ghostPlaces(double fraction, const WheelMount mounts[GhostSample::wheels], btTransform &chassis,
                              btTransform wheels[GhostSample::wheels]) const
{
    return keeper && ghost.placeAt(fraction, mounts, chassis, wheels);
}
