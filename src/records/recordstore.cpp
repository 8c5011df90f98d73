#include "records/recordstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

std::atomic<bool> keepRecords{true};
void (*beforeRename)() = nullptr;

// A record is a few hundred bytes, a ghost of the longest lap well under a megabyte; a file
// far larger is none of the game's.
const qint64 largestRecordFile = 64 * 1024;
const qint64 largestGhostFile = 8 * 1024 * 1024;
// Another game writes a record in milliseconds; one that holds the lock for longer is stuck.
const int lockWaitMs = 5000;

const QByteArray versionLine = QByteArrayLiteral("tarvola lap record ") + QByteArray::number(recordFormatVersion);

const struct
{
    const char *name;
    float CarSettings::*field;
} tuningFields[16] = {
    {"chassisMass", &CarSettings::chassisMass},
    {"enginePower", &CarSettings::enginePower},
    {"brakePower", &CarSettings::brakePower},
    {"wheelRadius", &CarSettings::wheelRadius},
    {"frictionFront", &CarSettings::frictionFront},
    {"frictionRear", &CarSettings::frictionRear},
    {"suspensionStiffnessRear", &CarSettings::suspensionStiffnessRear},
    {"suspensionDampingRear", &CarSettings::suspensionDampingRear},
    {"suspensionCompressionRear", &CarSettings::suspensionCompressionRear},
    {"suspensionStiffnessFront", &CarSettings::suspensionStiffnessFront},
    {"suspensionDampingFront", &CarSettings::suspensionDampingFront},
    {"suspensionCompressionFront", &CarSettings::suspensionCompressionFront},
    {"rollInfluence", &CarSettings::rollInfluence},
    {"suspensionRestLengthFront", &CarSettings::suspensionRestLengthFront},
    {"suspensionRestLengthRear", &CarSettings::suspensionRestLengthRear},
    {"massPosition", &CarSettings::massPosition},
};

std::optional<LapRecord> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// The whole file, or nothing when it is not there; `tooLarge` when it is larger than it may be.
std::optional<QByteArray> readWhole(const QString &path, qint64 largest, bool &tooLarge, QString &failure)
{
    tooLarge = false;
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
        return QByteArray();
    }
    const QByteArray bytes = file.read(largest + 1);
    tooLarge = bytes.size() > largest;
    return bytes;
}

} // namespace

QByteArray recordText(const LapRecord &record)
{
    QByteArray text = versionLine + '\n';
    text += "track " + QByteArray::number(record.track) + '\n';
    text += "time " + QByteArray::number(record.lapMs / 1000) + '.'
          + QByteArray::number(record.lapMs % 1000).rightJustified(3, '0') + '\n';
    text += "date " + record.date.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    for (const auto &entry : tuningFields)
        text += QByteArray(entry.name) + ' ' + QByteArray::number(double(record.tuning.*entry.field), 'g', 9) + '\n';
    return text;
}

std::optional<LapRecord> parseRecordText(const QByteArray &text, int track, QString *error)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != versionLine)
        return refuse(error, QStringLiteral("its first line is not \"%1\"").arg(QString::fromLatin1(versionLine)));
    LapRecord record;
    record.track = track;
    bool haveTrack = false, haveTime = false, haveDate = false;
    int tuningSeen = 0;
    static const QRegularExpression timePattern(QStringLiteral("^(\\d{1,6})\\.(\\d{3})$"));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QString value = QString::fromLatin1(space < 0 ? QByteArray() : line.mid(space + 1).trimmed());
        const QString where = QStringLiteral("line %1").arg(i + 1);
        if (key == "track") {
            if (haveTrack || value != QString::number(track))
                return refuse(error, where + QStringLiteral(" names another track"));
            haveTrack = true;
        } else if (key == "time") {
            const QRegularExpressionMatch match = timePattern.match(value);
            if (haveTime || !match.hasMatch())
                return refuse(error, where + QStringLiteral(" is not a lap time"));
            record.lapMs = match.captured(1).toInt() * 1000 + match.captured(2).toInt();
            haveTime = true;
        } else if (key == "date") {
            record.date = QDateTime::fromString(value, Qt::ISODate);
            if (haveDate || !record.date.isValid())
                return refuse(error, where + QStringLiteral(" is not a date"));
            record.date = record.date.toUTC();
            haveDate = true;
        } else {
            bool known = false;
            for (const auto &entry : tuningFields) {
                if (key != entry.name)
                    continue;
                bool ok = false;
                const float number = value.toFloat(&ok);
                if (!ok || !std::isfinite(number))
                    return refuse(error, where + QStringLiteral(" is not a number"));
                record.tuning.*entry.field = number;
                known = true;
                ++tuningSeen;
            }
            if (!known)
                return refuse(error, where + QStringLiteral(" is not part of a record"));
        }
    }
    if (!haveTrack || !haveTime || !haveDate || tuningSeen != 16)
        return refuse(error, QStringLiteral("a part of the record is missing"));
    if (record.lapMs <= 0)
        return refuse(error, QStringLiteral("its lap took no time"));
    return record;
}

void setRecordsKept(bool kept)
{
    keepRecords = kept;
}

bool recordsKept()
{
    return keepRecords;
}

QString playerRecordsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarvola");
}

void recordMessage(const QString &text)
{
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker lock(&mutex);
    if (said.contains(text))
        return;
    said.insert(text);
    std::fprintf(stderr, "tarvola: %s\n", qPrintable(text));
    std::fflush(stderr);
}

RecordStore::RecordStore(const QString &folder) : folder(folder)
{
}

QString RecordStore::recordPath(int track) const
{
    return folder + QStringLiteral("/track%1.record").arg(track);
}

QString RecordStore::ghostPath(int track) const
{
    return folder + QStringLiteral("/track%1.ghost").arg(track);
}

void RecordStore::setBeforeRenameHook(void (*hook)())
{
    beforeRename = hook;
}

// The damaged file stays for the player to look at, under a name the game does not read.
void RecordStore::putAside(const QString &path, const QString &why)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (QFile::rename(path, aside))
        recordMessage(QStringLiteral("%1 cannot be read (%2); it is kept as %3, and the game goes on without it")
                          .arg(path, why, aside));
    else
        recordMessage(QStringLiteral("%1 cannot be read (%2), nor moved aside; the game goes on without it")
                          .arg(path, why));
}

std::optional<LapRecord> RecordStore::readRecord(int track)
{
    const QString path = recordPath(track);
    bool tooLarge = false;
    QString failure;
    const std::optional<QByteArray> text = readWhole(path, largestRecordFile, tooLarge, failure);
    if (!text)
        return std::nullopt;
    if (!failure.isEmpty()) {
        recordMessage(QStringLiteral("%1 cannot be opened (%2); track %3 has no record").arg(path, failure).arg(track));
        return std::nullopt;
    }
    QString error = QStringLiteral("it is larger than a record");
    const std::optional<LapRecord> record = tooLarge ? std::nullopt : parseRecordText(*text, track, &error);
    if (!record)
        putAside(path, error);
    return record;
}

RecordStore::Kept RecordStore::load(int track)
{
    Kept kept;
    if (!QFileInfo(folder).isDir())
        return kept;
    QLockFile lock(folder + QStringLiteral("/records.lock"));
    // Without the lock the files are read as they are: each is whole, being renamed into place.
    lock.tryLock(lockWaitMs);
    kept.record = readRecord(track);
    const QString path = ghostPath(track);
    bool tooLarge = false;
    QString failure;
    const std::optional<QByteArray> bytes = readWhole(path, largestGhostFile, tooLarge, failure);
    if (!kept.record || !bytes)
        return kept;
    if (!failure.isEmpty()) {
        recordMessage(QStringLiteral("%1 cannot be opened (%2); there is no ghost to race").arg(path, failure));
        return kept;
    }
    QString error = QStringLiteral("it is larger than a ghost");
    kept.ghost = tooLarge ? std::nullopt : decodeGhost(*bytes, track, &error);
    if (kept.ghost && kept.ghost->lapMs != kept.record->lapMs) {
        error = QStringLiteral("it is a lap of %1 ms, not the record's").arg(kept.ghost->lapMs);
        kept.ghost.reset();
    }
    if (!kept.ghost)
        putAside(path, error);
    return kept;
}

bool RecordStore::keepIfFaster(const LapRecord &record, const GhostLap *ghost)
{
    const QString unwritable = QStringLiteral("records cannot be kept in %1 (%2); the races go on without them");
    if (!QDir().mkpath(folder)) {
        recordMessage(unwritable.arg(folder, QStringLiteral("the folder cannot be made")));
        return false;
    }
    QLockFile lock(folder + QStringLiteral("/records.lock"));
    if (!lock.tryLock(lockWaitMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            recordMessage(QStringLiteral("another game holds the records in %1; this lap is not kept").arg(folder));
        else
            recordMessage(unwritable.arg(folder, QStringLiteral("no file can be made there")));
        return false;
    }
    const std::optional<LapRecord> standing = readRecord(record.track);
    if (standing && standing->lapMs <= record.lapMs)
        return false;

    // Both files are written whole aside before either is renamed over the old one: a
    // failure on the way (a full disk, a kill) leaves the old pair as it was.
    QSaveFile ghostFile(ghostPath(record.track));
    const QByteArray ghostBytes = ghost ? encodeGhost(*ghost) : QByteArray();
    if (ghost && (!ghostFile.open(QIODevice::WriteOnly) || ghostFile.write(ghostBytes) != ghostBytes.size())) {
        recordMessage(unwritable.arg(folder, ghostFile.errorString()));
        return false;
    }
    QSaveFile recordFile(recordPath(record.track));
    const QByteArray text = recordText(record);
    if (!recordFile.open(QIODevice::WriteOnly) || recordFile.write(text) != text.size()) {
        recordMessage(unwritable.arg(folder, recordFile.errorString()));
        return false;
    }
    if (beforeRename)
        beforeRename();
    if (ghost && !ghostFile.commit()) {
        recordMessage(unwritable.arg(folder, ghostFile.errorString()));
        return false;
    }
    if (!recordFile.commit()) {
        recordMessage(unwritable.arg(folder, recordFile.errorString()));
        return false;
    }
    // A record without a ghost of its own lap (one too long to keep) leaves no other lap's.
    if (!ghost)
        QFile::remove(ghostPath(record.track));
    return true;
}
