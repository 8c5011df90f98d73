#pragma once

#include "records/recordstore.h"

#include <memory>
#include <thread>

// A race's link to its track's records, off the GUI thread: the record and its ghost are
// read as the race opens, and every new record is written as it is driven, on the keeper's
// own thread, so neither a slow disk nor another game holding the lock holds up a frame.
// A lap that finds the lock held by another game waits in memory and is written as soon as
// that game lets go, within the race or after it, before the process ends.
//
// Threads: the GUI thread constructs and destroys the keeper and calls takeLoaded and keep;
// the worker alone touches the store and the files. They share only the state of `Shared`,
// under its mutex, and its ready flag; the worker holds that state too, so that it can
// outlive the keeper while its lap waits for the lock.
class RecordKeeper
{
public:
    RecordKeeper(int track, const QString &folder);
    // Writes every record still waiting, then ends the thread; when the lap waits for another
    // game, the thread goes on alone and the process joins it as it ends.
    ~RecordKeeper();

    RecordKeeper(const RecordKeeper &) = delete;
    RecordKeeper &operator=(const RecordKeeper &) = delete;

    // The record and ghost read at the start, handed over once: true on the first call after
    // the reading has finished.
    bool takeLoaded(RecordStore::Kept &out);
    bool loadFinished() const;
    // Keeps a lap if it is faster than what the folder holds by then.
    void keep(const LapRecord &record, std::shared_ptr<const GhostLap> ghost);

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
    std::thread worker;  // last: it starts once everything above exists
};
