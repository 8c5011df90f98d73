#include "records/recordkeeper.h"

RecordKeeper::RecordKeeper(int track, const QString &folder)
    : track(track), store(folder), worker([this] { run(); })
{
}

RecordKeeper::~RecordKeeper()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

bool RecordKeeper::takeLoaded(RecordStore::Kept &out)
{
    if (!loadedReady.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded)
        return false;
    out = std::move(*loaded);
    loaded.reset();
    return true;
}

void RecordKeeper::keep(const LapRecord &record, std::shared_ptr<const GhostLap> ghost)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.emplace_back(record, std::move(ghost));
    }
    wake.notify_one();
}

void RecordKeeper::run()
{
    auto kept = std::make_unique<RecordStore::Kept>(store.load(track));
    {
        std::lock_guard<std::mutex> lock(mutex);
        loaded = std::move(kept);
    }
    loadedReady.store(true, std::memory_order_release);
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty())
            return;
        auto job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        store.keepIfFaster(job.first, job.second.get());
    }
}
