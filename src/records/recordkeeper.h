#pragma once

#include "records/recordstore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// A race's link to its track's records, off the GUI thread: the record and its ghost are
// read as the race opens, and every new record is written as it is driven, on the keeper's
// own thread, so neither a slow disk nor another game holding the lock holds up a frame.
//
// Threads: the GUI thread constructs and destroys the keeper and calls takeLoaded and keep;
// the worker alone touches the store and the files. They share only `jobs`, `stopping` and
// `loaded`, under `mutex`, and `loadedReady`.
class RecordKeeper
{
public:
    RecordKeeper(int track, const QString &folder);
    // Writes every record still waiting, then ends the thread.
    ~RecordKeeper();

    RecordKeeper(const RecordKeeper &) = delete;
    RecordKeeper &operator=(const RecordKeeper &) = delete;

    // The record and ghost read at the start, handed over once: true on the first call after
    // the reading has finished.
    bool takeLoaded(RecordStore::Kept &out);
    bool loadFinished() const { return loadedReady.load(std::memory_order_acquire); }
    // Keeps a lap if it is faster than what the folder holds by then.
    void keep(const LapRecord &record, std::shared_ptr<const GhostLap> ghost);

private:
    void run();

    const int track;
    RecordStore store;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<LapRecord, std::shared_ptr<const GhostLap>>> jobs;
    bool stopping = false;
    std::unique_ptr<RecordStore::Kept> loaded;
    std::atomic<bool> loadedReady{false};
    std::thread worker;  // last: it starts once everything above exists
};
