#include "records/recordkeeper.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// At the start the records are read under the lock if it comes soon; without it they are only
// read, which is safe, as every file is renamed into place whole.
const int loadLockWaitMs = 1000;
// How often a lap waiting for another game's lock looks again.
const int lockPollMs = 20;
// As the process ends, the longest a lap still waiting for another game is waited for.
const int endWaitMs = 10000;

// Nanoseconds of Clock at which laps still waiting give up; 0 while the process runs on.
std::atomic<Clock::rep> giveUpAt{0};

} // namespace

struct RecordKeeper::Shared
{
    Shared(int track, const QString &folder) : track(track), store(folder) {}
    const int track;
    RecordStore store;  // the worker's alone

    std::mutex mutex;
    std::condition_variable wake;     // the worker: a lap, the end, or the process ending
    std::condition_variable settled;  // the GUI thread: the worker finished, or waits for a lock
    // The fastest lap not yet written; only it can beat the record.
    std::optional<std::pair<LapRecord, std::shared_ptr<const GhostLap>>> waiting;
    quint64 waitingSerial = 0;
    bool stopping = false;
    bool finished = false;
    bool blocked = false;  // the waiting lap found the lock held by another game
    std::unique_ptr<RecordStore::Kept> loaded;
    std::atomic<bool> loadedReady{false};
};

namespace {

void run(RecordKeeper::Shared &s)
{
    auto kept = std::make_unique<RecordStore::Kept>(s.store.load(s.track, loadLockWaitMs));
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.loaded = std::move(kept);
    }
    s.loadedReady.store(true, std::memory_order_release);

    std::unique_lock<std::mutex> lock(s.mutex);
    bool busy = false;
    Clock::time_point busySince;
    const QString folder = QFileInfo(s.store.recordPath(s.track)).path();
    for (;;) {
        if (!s.waiting) {
            if (s.stopping) {
                s.finished = true;
                s.settled.notify_all();
                return;
            }
            s.wake.wait(lock);
            continue;
        }
        const auto lap = *s.waiting;
        const quint64 serial = s.waitingSerial;
        lock.unlock();
        const RecordStore::Outcome outcome = s.store.keep(lap.first, lap.second.get(), 0);
        lock.lock();
        if (outcome != RecordStore::Outcome::lockBusy) {
            if (s.waitingSerial == serial)
                s.waiting.reset();
            s.blocked = false;
            busy = false;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (!busy)
            busySince = now;
        busy = true;
        if (now - busySince >= std::chrono::milliseconds(RecordStore::defaultLockWaitMs))
            recordMessage(QStringLiteral("another game holds the records in %1; this lap is kept as soon as it "
                                         "lets them go")
                              .arg(folder));
        const Clock::rep end = giveUpAt.load();
        if (end && now.time_since_epoch().count() >= end) {
            recordMessage(QStringLiteral("another game still holds the records in %1 as this game ends; its lap of "
                                         "%2 s on track %3 is not kept")
                              .arg(folder)
                              .arg(lap.first.lapMs / 1000.0, 0, 'f', 3)
                              .arg(s.track));
            if (s.waitingSerial == serial)
                s.waiting.reset();
            continue;
        }
        s.blocked = true;
        s.settled.notify_all();
        s.wake.wait_for(lock, std::chrono::milliseconds(lockPollMs));
    }
}

// The threads of races that ended while their lap waited for another game's lock. They are
// joined as the application object goes (or, in a program without one, as the process
// ends), each lap given a last while to be written.
class Outliving
{
public:
    static Outliving &threads()
    {
        static Outliving outliving;
        return outliving;
    }

    void adopt(std::thread thread, std::shared_ptr<RecordKeeper::Shared> shared)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!postRoutineAdded && QCoreApplication::instance()) {
            qAddPostRoutine([] { threads().finish(); });
            postRoutineAdded = true;
        }
        // The threads whose laps have been written since are done.
        for (auto it = waiting.begin(); it != waiting.end();) {
            bool done;
            {
                std::lock_guard<std::mutex> sharedLock(it->second->mutex);
                done = it->second->finished;
            }
            if (done) {
                it->first.join();
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        waiting.emplace_back(std::move(thread), std::move(shared));
    }

    void finish()
    {
        std::vector<std::pair<std::thread, std::shared_ptr<RecordKeeper::Shared>>> ending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending.swap(waiting);
        }
        if (ending.empty())
            return;
        giveUpAt = (Clock::now() + std::chrono::milliseconds(endWaitMs)).time_since_epoch().count();
        for (auto &entry : ending) {
            entry.second->wake.notify_all();
            entry.first.join();
        }
    }

    ~Outliving() { finish(); }

private:
    std::mutex mutex;
    bool postRoutineAdded = false;
    std::vector<std::pair<std::thread, std::shared_ptr<RecordKeeper::Shared>>> waiting;
};

} // namespace

RecordKeeper::RecordKeeper(int track, const QString &folder)
    : shared(std::make_shared<Shared>(track, folder)), worker([state = shared] { run(*state); })
{
}

RecordKeeper::~RecordKeeper()
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->stopping = true;
    shared->wake.notify_all();
    shared->settled.wait(lock, [this] { return shared->finished || shared->blocked; });
    const bool finished = shared->finished;
    lock.unlock();
    if (finished)
        worker.join();
    else
        Outliving::threads().adopt(std::move(worker), shared);
}

bool RecordKeeper::loadFinished() const
{
    return shared->loadedReady.load(std::memory_order_acquire);
}

bool RecordKeeper::takeLoaded(RecordStore::Kept &out)
{
    if (!shared->loadedReady.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->loaded)
        return false;
    out = std::move(*shared->loaded);
    shared->loaded.reset();
    return true;
}

void RecordKeeper::keep(const LapRecord &record, std::shared_ptr<const GhostLap> ghost)
{
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->waiting && shared->waiting->first.lapMs <= record.lapMs)
            return;
        shared->waiting.emplace(record, std::move(ghost));
        ++shared->waitingSerial;
    }
    shared->wake.notify_all();
}
