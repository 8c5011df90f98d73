#pragma once

#include "world/carsettings.h"
#include "records/ghostlap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The fastest lap ever driven on one track: its time, when it was driven and the tuning it
// was driven with.
struct LapRecord
{
    int track = 0;
    int lapMs = 0;
    QDateTime date;  // UTC
    CarSettings tuning;
};

// A record as its file holds it, a text a player can read:
//   tarvola lap record 1
//   track 1
//   time 28.933
//   date 2026-12-18T20:51:24Z
//   chassisMass 900
//   ... one line for each of the sixteen tuning values
// The first line names the format and its version; lines starting with "#" are comments.
const int recordFormatVersion = 1;
QByteArray recordText(const LapRecord &record);
// The record of a text for this track, or none with the reason in `error`.
std::optional<LapRecord> parseRecordText(const QByteArray &text, int track, QString *error);

// Whether records are read and written at all in this run: --no-records plays as the
// handset did, with nothing read and nothing written.
void setRecordsKept(bool kept);
bool recordsKept();

// The player's data folder for records: $XDG_DATA_HOME/tarvola, ~/.local/share/tarvola by
// default (the game's QStandardPaths::AppDataLocation).
QString playerRecordsFolder();

// The files the game keeps for the player, one record and one ghost per track, in one folder:
// "track1.record" (the text above) and "track1.ghost" (the lap's steps, see ghostlap.h). Every
// write goes aside and is renamed over the old file only once it is whole, under a lock
// shared by every game running on the machine. A file that cannot be read is renamed aside
// with ".damaged" on its name, said once on standard error, and the track goes without.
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
    Kept load(int track);

    // Keeps the lap, with its ghost when there is one, if it is faster than the record the
    // folder holds now (read again under the lock, as another game may have written one).
    // True when it was written.
    bool keepIfFaster(const LapRecord &record, const GhostLap *ghost);

    QString recordPath(int track) const;
    QString ghostPath(int track) const;

    // For tests: runs after both files are written aside and before either is renamed
    // over the old one.
    static void setBeforeRenameHook(void (*hook)());

private:
    std::optional<LapRecord> readRecord(int track);
    void putAside(const QString &path, const QString &why);
    QString folder;
};

// Says something about the records on standard error, once per run for each text.
void recordMessage(const QString &text);
