// A second game's worth of the record store, for the tests to run beside themselves: it keeps
// one lap (with a ghost of a truck driving straight), or reads what the folder holds, as a
// race does at its end and at its start.
//   record_writer FOLDER TRACK keep LAP_MS [--ghost-steps N] [--stop-before-rename]
//                 [--wait-before-rename MS] [--file-size-limit BYTES] [--twice]
//   record_writer FOLDER TRACK keeper LAP_MS [--ghost-steps N]
//   record_writer FOLDER TRACK load
// keep ends with 0 when the lap was written, 1 when it was not; --ghost-steps 0 keeps the lap
// without a ghost, as one too long to keep. keeper hands the lap to a race's record keeper,
// ends the race at once (printing "race over" when the keeper is gone) and then the program,
// as a player leaving the game does. load prints "record MS ghost STEPS" or "record none".
#include "records/recordkeeper.h"
#include "records/recordstore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace {

int waitBeforeRenameMs = 0;

void stopBeforeRename()
{
    std::puts("before rename");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void waitBeforeRename()
{
    std::puts("before rename");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitBeforeRenameMs));
}

GhostLap straightLap(int track, int lapMs, int steps)
{
    GhostLap lap;
    lap.track = track;
    lap.lapMs = lapMs;
    const float suspension[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    const float steering[4] = {0, 0, 0, 0};
    for (int i = 0; i < steps; ++i) {
        const float spin[4] = {i * 0.5f, i * 0.5f, i * 0.5f, i * 0.5f};
        const btTransform chassis(btQuaternion::getIdentity(), btVector3(0, 1, i * 0.25f));
        lap.samples.push_back(ghostSampleOf(chassis, suspension, steering, spin,
                                            lap.samples.empty() ? nullptr : &lap.samples.back()));
    }
    return lap;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    RecordStore store(QString::fromLocal8Bit(argv[1]));
    const int track = std::atoi(argv[2]);
    if (std::strcmp(argv[3], "load") == 0) {
        const RecordStore::Kept kept = store.load(track);
        if (kept.record)
            std::printf("record %d ghost %d\n", kept.record->lapMs,
                        kept.ghost ? int(kept.ghost->samples.size()) : 0);
        else
            std::printf("record none\n");
        return 0;
    }
    const bool keeper = std::strcmp(argv[3], "keeper") == 0;
    if ((!keeper && std::strcmp(argv[3], "keep") != 0) || argc < 5)
        return 2;
    LapRecord record;
    record.track = track;
    record.lapMs = std::atoi(argv[4]);
    record.date = QDateTime::currentDateTimeUtc();
    int steps = 120;
    bool twice = false;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ghost-steps") == 0 && i + 1 < argc)
            steps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--stop-before-rename") == 0)
            RecordStore::setBeforeRenameHook(stopBeforeRename);
        else if (std::strcmp(argv[i], "--wait-before-rename") == 0 && i + 1 < argc) {
            waitBeforeRenameMs = std::atoi(argv[++i]);
            RecordStore::setBeforeRenameHook(waitBeforeRename);
        } else if (std::strcmp(argv[i], "--file-size-limit") == 0 && i + 1 < argc) {
            // As on a full disk: a write past the limit fails with EFBIG instead of killing.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t bytes = rlim_t(std::atoll(argv[++i]));
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 3;
        } else if (std::strcmp(argv[i], "--twice") == 0) {
            twice = true;
        } else {
            return 2;
        }
    }
    const GhostLap ghost = straightLap(track, record.lapMs, steps);
    if (keeper) {
        // As the game: the application object goes last, after the race.
        QCoreApplication application(argc, argv);
        {
            RecordKeeper race(track, QString::fromLocal8Bit(argv[1]));
            while (!race.loadFinished())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            race.keep(record, steps > 0 ? std::make_shared<const GhostLap>(ghost) : nullptr);
        }
        std::puts("race over");
        std::fflush(stdout);
        return 0;
    }
    bool written = store.keepIfFaster(record, steps > 0 ? &ghost : nullptr);
    if (twice) {
        record.lapMs -= 1;
        GhostLap again = ghost;
        again.lapMs = record.lapMs;
        written = store.keepIfFaster(record, steps > 0 ? &again : nullptr) || written;
    }
    return written ? 0 : 1;
}
