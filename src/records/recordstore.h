#pragma once

#include "world/carsettings.h"
#include "records/ghostlap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The ghost file a record was kept with, as the record names it: the file's length in bytes
// and the CRC-32 of all of it (ghostlap.h).
struct GhostSeal
{
    qint64 bytes = 0;
    uint32_t crc = 0;
    bool operator==(const GhostSeal &other) const { return bytes == other.bytes && crc == other.crc; }
};
GhostSeal ghostSealOf(const QByteArray &ghostFile);

// The fastest lap ever driven on one track: its time, when it was driven and the tuning it
// was driven with.
struct LapRecord
{
    int track = 0;
    int lapMs = 0;
    QDateTime date;  // UTC
    CarSettings tuning;
    // The ghost kept with it, or none for a lap too long to keep one. A record of format 1
    // names no ghost (`namesGhost` false): its ghost is the file that holds a lap of its time.
    bool namesGhost = false;
    std::optional<GhostSeal> ghost;
    // The lap's time at each of the track's gates, in their order; none for a record of
    // format 1 or 2, which kept no gates.
    std::vector<int> gateMs;
};

// A record as its file holds it, a text a player can read:
//   tarvola lap record 3
//   track 1
//   time 28.933
//   date 2026-12-18T20:51:24Z
//   ghost 48213 9a0c31f2        the ghost file's length and CRC-32 in hexadecimal, or "ghost none"
//   gates 5.233 10.517 ...      the lap's time at each gate, as "time" is written, or "gates none"
//   chassisMass 900
//   ... one line for each of the sixteen tuning values
// The first line names the format and its version; lines starting with "#" are comments.
// Every key is given once. Formats 1 and 2, read as well, are the same without the gates line,
// and format 1 without the ghost line too.
const int recordFormatVersion = 3;
// No track has more gates than this; a longer gates line is a damaged record.
const int mostRecordGates = 64;
QByteArray recordText(const LapRecord &record);
// The record of a text for this track, or none with the reason in `error`.
std::optional<LapRecord> parseRecordText(const QByteArray &text, int track, QString *error);

// The tuning last applied on a track, as its file holds it, in the record's own lines:
//   tarvola tuning 1
//   track 2
//   chassisMass 900
//   ... one line for each of the sixteen tuning values
// The first line names the format and its version; lines starting with "#" are comments.
// Every key is given once. Any finite number reads: the tuning screen holds each value to its
// slider's range, as it does for any value it shows.
const int tuningFormatVersion = 1;
QByteArray tuningText(int track, const CarSettings &tuning);
// The tuning of a text for this track, or none with the reason in `error`.
std::optional<CarSettings> parseTuningText(const QByteArray &text, int track, QString *error);

// Whether records are read and written at all in this run: --no-records plays as the
// handset did, with nothing read and nothing written.
void setRecordsKept(bool kept);
bool recordsKept();

// The player's data folder for records: $XDG_DATA_HOME/tarvola, ~/.local/share/tarvola by
// default (the game's QStandardPaths::AppDataLocation).
QString playerRecordsFolder();

// The files the game keeps for the player, one record and one ghost per track, in one folder:
// "track1.record" (the text above) and "track1.ghost" (the lap's steps, see ghostlap.h).
//
// A new pair is written whole and synced to the disk beside the old one ("track1.ghost.new",
// "track1.record.new") before anything is renamed. Renaming the record into place is the
// commit: the record names its ghost by length and checksum, so until the ghost has followed
// it, the reader takes the waiting "track1.ghost.new" that the record names. A game killed at
// any instant leaves the old pair or the new pair; what a killed write left is cleared by the
// next one. A write that fails (a full disk) leaves the old pair and says why.
//
// Only regular files are read, without waiting on a pipe and never through a link; nothing is
// ever written through a link. A file that cannot be read is renamed aside with ".damaged" on
// its name and said once on standard error; a link, pipe or folder where a file should be is
// passed over when reading and renamed aside, itself, before a write takes its place.
//
// Beside them each track's tuning as the player last raced it, "track1.tuning" (the tuning's
// text above), written aside and renamed into place in the same way and under the same rules.
//
// Every game on the machine writes under one lock, "records.lock", held by the kernel for as
// long as the game's process lives (flock), so a game that died holds nothing whatever the
// file says; where records.lock is not a file, the folder itself is locked instead.
// Used from one thread at a time.
class RecordStore
{
public:
    explicit RecordStore(const QString &folder);

    struct Kept
    {
        std::optional<LapRecord> record;
        std::optional<GhostLap> ghost;  // only a ghost of the record's own lap
    };
    // Waits up to `lockWaitMs` for the lock; without it the files are only read.
    Kept load(int track, int lockWaitMs = defaultLockWaitMs);

    enum class Outcome { written, notFaster, lockBusy, failed };
    // Keeps the lap, with its ghost when there is one, if it is faster than the record the
    // folder holds now (read again under the lock, as another game may have written one).
    // lockBusy when another game held the lock for all of `lockWaitMs`: nothing was said.
    Outcome keep(const LapRecord &record, const GhostLap *ghost, int lockWaitMs);
    // The same, waiting the usual time for the lock; true when the lap was written.
    bool keepIfFaster(const LapRecord &record, const GhostLap *ghost);

    // The tuning last applied on the track, from "track1.tuning" beside its record: none when
    // none is kept, or when the file cannot be read (it is then set aside and said, as a record
    // is). The menu reads it as a track is chosen, so it does not wait for another game's lock
    // unless told to: without the lock the file is only read.
    std::optional<CarSettings> loadTuning(int track, int lockWaitMs = 0);
    // Keeps the tuning as the track's, under the lock, written aside, synced and renamed into
    // place as a record is: written, or lockBusy or failed, each said once, with nothing written.
    Outcome keepTuning(int track, const CarSettings &tuning, int lockWaitMs);
    QString tuningPath(int track) const;

    QString recordPath(int track) const;
    QString ghostPath(int track) const;

    // Another game writes a record in milliseconds; one that holds the lock for longer is
    // stuck or stopped.
    static constexpr int defaultLockWaitMs = 5000;

    // For tests: runs after both files are written aside and before either is renamed
    // over the old one.
    static void setBeforeRenameHook(void (*hook)());

private:
    QString folder;
};

// Says something about the records on standard error, once per run for each text.
void recordMessage(const QString &text);
