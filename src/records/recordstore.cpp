#include "records/recordstore.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> keepRecords{true};
void (*beforeRename)() = nullptr;

// A record is a few hundred bytes, a ghost of the longest lap well under a megabyte; a file
// far larger is none of the game's.
const qint64 largestRecordFile = 64 * 1024;
const qint64 largestGhostFile = 8 * 1024 * 1024;
// How often a game waiting for the lock looks again.
const int lockPollMs = 20;

const QByteArray versionPrefix = QByteArrayLiteral("tarvola lap record ");
const QByteArray versionLine = versionPrefix + QByteArray::number(recordFormatVersion);
const char lockName[] = "records.lock";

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

// What is wrong with one value of a text, or none.
using ValueReader = std::function<std::optional<QString>(const QByteArray &key, const QString &value)>;

// The "key value" lines after a text's first line, as the record and the tuning files hold
// them: blank lines and comments passed over, every key of `keys` once (a key given twice or
// left out is a damaged file, not a choice), each value taken by `take`. The reason the text
// is refused, or none; `kind` names it ("record").
std::optional<QString> readKeyedLines(const QList<QByteArray> &lines, const QList<QByteArray> &keys,
                                      const char *kind, const ValueReader &take)
{
    QSet<QByteArray> seen;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QString value = QString::fromLatin1(space < 0 ? QByteArray() : line.mid(space + 1).trimmed());
        const QString where = QStringLiteral("line %1").arg(i + 1);
        if (!keys.contains(key))
            return where + QStringLiteral(" is not part of a %1").arg(QLatin1String(kind));
        if (seen.contains(key))
            return where + QStringLiteral(" gives %1 a second time").arg(QString::fromLatin1(key));
        seen.insert(key);
        if (const std::optional<QString> wrong = take(key, value))
            return where + *wrong;
    }
    for (const QByteArray &key : keys)
        if (!seen.contains(key))
            return QStringLiteral("it gives no %1").arg(QString::fromLatin1(key));
    return std::nullopt;
}

// One tuning value of a record or a tuning file, by its key; a key of no tuning value is left be.
std::optional<QString> readTuningValue(const QByteArray &key, const QString &value, CarSettings &tuning)
{
    for (const auto &entry : tuningFields) {
        if (key != entry.name)
            continue;
        bool ok = false;
        const float number = value.toFloat(&ok);
        if (!ok || !std::isfinite(number))
            return QStringLiteral(" is not a number");
        tuning.*entry.field = number;
    }
    return std::nullopt;
}

// A system's failure as a player reads it.
QString inWords(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EFBIG:
        return QStringLiteral("the file would grow past the largest this system allows");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission is denied");
    case EIO:
        return QStringLiteral("the disk failed to read or write");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a plain file");
}

// A file descriptor with one owner, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset();
        fd = other.fd;
        other.fd = -1;
        return *this;
    }
    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Closes it, with the error a close reports (a write the disk refused late).
    int close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

// What stands under a name in the folder, not following a link: 0 when nothing does.
mode_t entryMode(int dir, const QByteArray &name)
{
    struct stat entry;
    return ::fstatat(dir, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 ? entry.st_mode : 0;
}

struct ReadFile
{
    enum Found { absent, file, notFile, failed } found = absent;
    QByteArray bytes;
    bool tooLarge = false;
    QString why;  // what stands there instead of a file, or why it cannot be opened
};

// A regular file of the folder read whole. A pipe is opened without waiting for a writer and
// a link is not followed: either is told apart by what stands there and passed over.
ReadFile readRegular(int dir, const QByteArray &name, qint64 largest)
{
    ReadFile read;
    Descriptor fd(::openat(dir, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENOENT)
            return read;
        const mode_t mode = entryMode(dir, name);
        read.found = mode && !S_ISREG(mode) ? ReadFile::notFile : ReadFile::failed;
        read.why = read.found == ReadFile::notFile ? kindOf(mode) : inWords(error);
        return read;
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0) {
        read.found = ReadFile::failed;
        read.why = inWords(errno);
        return read;
    }
    if (!S_ISREG(status.st_mode)) {
        read.found = ReadFile::notFile;
        read.why = kindOf(status.st_mode);
        return read;
    }
    read.found = ReadFile::file;
    // The length the file says is only a hint: what is read is bounded by `largest` alone.
    read.bytes.resize(int(qBound<qint64>(0, status.st_size, largest) + 1));
    qint64 have = 0;
    while (have < read.bytes.size()) {
        const ssize_t got = ::read(fd.get(), read.bytes.data() + have, size_t(read.bytes.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            read.found = ReadFile::failed;
            read.why = inWords(errno);
            read.bytes.clear();
            return read;
        }
        if (got == 0)
            break;
        have += got;
        if (have == read.bytes.size() && have <= largest)
            read.bytes.resize(int(qMin(largest + 1, have * 2)));
    }
    read.bytes.resize(int(have));
    read.tooLarge = have > largest;
    return read;
}

// Writes a new file in the folder, every byte checked written, and synced to the disk; on a
// failure the file is removed and `error` holds why.
bool writeSynced(int dir, const QByteArray &name, const QByteArray &bytes, int &error)
{
    Descriptor fd(::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        error = errno;
        return false;
    }
    bool whole = true;
    const char *at = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t put = ::write(fd.get(), at, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            whole = false;
            break;
        }
        at += put;
        left -= size_t(put);
    }
    if (whole && ::fsync(fd.get()) != 0) {
        error = errno;
        whole = false;
    }
    if (fd.close() != 0 && whole) {
        error = errno;
        whole = false;
    }
    if (!whole)
        ::unlinkat(dir, name.constData(), 0);
    return whole;
}

// A rename is on the disk once the folder is synced.
void syncFolder(int dir)
{
    ::fsync(dir);
}

// Renames the entry itself (a file, a link, a pipe or a folder: never followed, never copied)
// to a name beside it that the game does not read and nothing else holds; the name, or none.
std::optional<QByteArray> putAsideEntry(int dir, const QByteArray &name)
{
    for (int n = 1; n < 1000; ++n) {
        const QByteArray aside = name + (n == 1 ? QByteArray(".damaged") : ".damaged-" + QByteArray::number(n));
        if (::renameat2(dir, name.constData(), dir, aside.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        // A file system that cannot rename without replacing: the lock keeps other games out
        // between the look and the rename.
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        if (entryMode(dir, aside))
            continue;
        if (::renameat(dir, name.constData(), dir, aside.constData()) == 0)
            return aside;
        return std::nullopt;
    }
    return std::nullopt;
}

// The lock every game on the machine takes before it writes records: a kernel lock (flock) on
// records.lock, which the kernel lets go when the process ends however it ends, so no dead
// game holds it whatever the file holds. The owner removes the file as it lets go; a game
// that locked a file just removed takes the new one. The owner's process id is written into
// it for earlier versions of the game, which read it to tell a stale lock.
class FolderLock
{
public:
    FolderLock(int dir, const QString &folder) : dir(dir), folder(folder) {}
    ~FolderLock()
    {
        if (onFile && fd.valid())
            ::unlinkat(dir, lockName, 0);
        fd.reset();
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    enum class State { held, busy, failed };
    State take(int waitMs, QString &why)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            const State state = tryOnce(why);
            if (state != State::busy || std::chrono::steady_clock::now() >= deadline)
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(lockPollMs));
        }
    }

private:
    State tryOnce(QString &why)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (lockFolderItself)
                return lockFolder(why);
            Descriptor file(
                ::openat(dir, lockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
            if (!file.valid()) {
                const int error = errno;
                const mode_t mode = entryMode(dir, lockName);
                if (mode && !S_ISREG(mode)) {
                    notAFile(mode);
                    continue;
                }
                // A lock this game may not open is no lock of a game of this user's: stale.
                if (error == EACCES && !removedUnreadable && ::unlinkat(dir, lockName, 0) == 0) {
                    removedUnreadable = true;
                    continue;
                }
                why = inWords(error);
                return State::failed;
            }
            struct stat held;
            if (::fstat(file.get(), &held) != 0) {
                why = inWords(errno);
                return State::failed;
            }
            if (!S_ISREG(held.st_mode)) {
                notAFile(held.st_mode);
                continue;
            }
            if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
                if (errno == EWOULDBLOCK || errno == EINTR)
                    return State::busy;
                why = inWords(errno);
                return State::failed;
            }
            struct stat now;
            if (::fstatat(dir, lockName, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != held.st_ino
                || now.st_dev != held.st_dev)
                continue;
            const QByteArray owner = QByteArray::number(qint64(::getpid())) + "\n\n"
                                   + QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(file.get(), 0) != 0
                || ::write(file.get(), owner.constData(), size_t(owner.size())) != ssize_t(owner.size())) {
                // A full disk: the kernel's lock holds all the same.
            }
            fd = std::move(file);
            onFile = true;
            return State::held;
        }
        return State::busy;
    }

    // records.lock is not a file (a folder, a pipe, a link): it cannot be locked without being
    // followed or waited on, so every game locks the folder itself.
    void notAFile(mode_t mode)
    {
        recordMessage(QStringLiteral("%1/%2 is %3, not a file; the games lock the folder itself instead")
                          .arg(folder, QString::fromLatin1(lockName), kindOf(mode)));
        lockFolderItself = true;
    }

    State lockFolder(QString &why)
    {
        Descriptor folderFd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.valid() || ::flock(folderFd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR)
                return State::busy;
            why = inWords(errno);
            return State::failed;
        }
        fd = std::move(folderFd);
        return State::held;
    }

    const int dir;
    const QString folder;
    Descriptor fd;
    bool onFile = false;
    bool lockFolderItself = false;
    bool removedUnreadable = false;
};

// The names of one track's files in the folder.
struct TrackFiles
{
    explicit TrackFiles(int track)
        : record("track" + QByteArray::number(track) + ".record"), ghost("track" + QByteArray::number(track) + ".ghost"),
          recordNew(record + ".new"), ghostNew(ghost + ".new")
    {
    }
    const QByteArray record, ghost, recordNew, ghostNew;
};

QString pathOf(const QString &folder, const QByteArray &name)
{
    return folder + '/' + QFile::decodeName(name);
}

// A file of the folder that cannot be read: renamed aside when this game holds the lock (so
// that no other game is writing it at the moment), else only said.
void setAside(int dir, const QString &folder, const QByteArray &name, const QString &why, bool locked)
{
    const QString path = pathOf(folder, name);
    const std::optional<QByteArray> aside = locked ? putAsideEntry(dir, name) : std::nullopt;
    if (aside)
        recordMessage(QStringLiteral("%1 cannot be read (%2); it is kept as %3, and the game goes on without it")
                          .arg(path, why, pathOf(folder, *aside)));
    else if (locked)
        recordMessage(QStringLiteral("%1 cannot be read (%2), nor moved aside; the game goes on without it")
                          .arg(path, why));
    else
        recordMessage(QStringLiteral("%1 cannot be read (%2); the game goes on without it").arg(path, why));
}

// Says what stands where a file should be, once, and whether it could be opened at all.
bool sayUnreadable(const QString &folder, const QByteArray &name, const ReadFile &read, const QString &without)
{
    const QString path = pathOf(folder, name);
    if (read.found == ReadFile::notFile)
        recordMessage(QStringLiteral("%1 is %2, not a file; the game passes it over").arg(path, read.why));
    else if (read.found == ReadFile::failed)
        recordMessage(QStringLiteral("%1 cannot be opened (%2); %3").arg(path, read.why, without));
    return read.found == ReadFile::notFile || read.found == ReadFile::failed;
}

std::optional<LapRecord> readRecord(int dir, const QString &folder, int track, bool locked)
{
    const TrackFiles names(track);
    const ReadFile read = readRegular(dir, names.record, largestRecordFile);
    if (read.found == ReadFile::absent
        || sayUnreadable(folder, names.record, read, QStringLiteral("track %1 has no record").arg(track)))
        return std::nullopt;
    QString error = QStringLiteral("it is larger than a record");
    const std::optional<LapRecord> record = read.tooLarge ? std::nullopt : parseRecordText(read.bytes, track, &error);
    if (!record)
        setAside(dir, folder, names.record, error, locked);
    return record;
}

// The ghost of a record. A record of format 2 names its ghost: the ghost file when it is that
// one, else the waiting "track1.ghost.new" when a game was killed after renaming the record
// into place and before the ghost followed it; the ghost is then renamed into place, as that
// game would have. What stands under the ghost's name beside a record that names none is
// what such a game left of the lap before; a record of format 1 takes a ghost of its time.
std::optional<GhostLap> readGhost(int dir, const QString &folder, const LapRecord &record, bool locked)
{
    const TrackFiles names(record.track);
    const QString noGhost = QStringLiteral("there is no ghost to race");
    if (record.namesGhost && !record.ghost) {
        if (locked && S_ISREG(entryMode(dir, names.ghost)))
            ::unlinkat(dir, names.ghost.constData(), 0);
        return std::nullopt;
    }
    ReadFile read = readRegular(dir, names.ghost, largestGhostFile);
    const auto named = [&record](const ReadFile &file) {
        return file.found == ReadFile::file && !file.tooLarge && ghostSealOf(file.bytes) == *record.ghost;
    };
    if (record.namesGhost && !named(read)) {
        ReadFile waiting = readRegular(dir, names.ghostNew, largestGhostFile);
        if (named(waiting)) {
            if (locked && !(read.found == ReadFile::notFile && !putAsideEntry(dir, names.ghost))
                && ::renameat(dir, names.ghostNew.constData(), dir, names.ghost.constData()) == 0)
                syncFolder(dir);
            read = std::move(waiting);
        }
    }
    if (read.found == ReadFile::absent || sayUnreadable(folder, names.ghost, read, noGhost))
        return std::nullopt;
    QString error = QStringLiteral("it is larger than a ghost");
    std::optional<GhostLap> ghost = read.tooLarge ? std::nullopt : decodeGhost(read.bytes, record.track, &error);
    if (ghost && ghost->lapMs != record.lapMs) {
        error = QStringLiteral("it is a lap of %1 ms, not the record's").arg(ghost->lapMs);
        ghost.reset();
    } else if (ghost && record.namesGhost && !named(read)) {
        error = QStringLiteral("it is not the ghost its record names");
        ghost.reset();
    }
    if (!ghost)
        setAside(dir, folder, names.ghost, error, locked);
    return ghost;
}

// What a write killed on its way left: its files written aside (this game's, and those of
// earlier versions, named as Qt's QSaveFile names them). Only under the lock, and only after
// a waiting ghost the record names has been renamed into place.
void clearLeftOvers(int dir, const QString &folder, int track)
{
    const TrackFiles names(track);
    for (const QByteArray &name : {names.recordNew, names.ghostNew})
        if (entryMode(dir, name) && !S_ISDIR(entryMode(dir, name)))
            ::unlinkat(dir, name.constData(), 0);
    const QRegularExpression saved(
        QStringLiteral("^track%1\\.(record|ghost)\\.[A-Za-z0-9]{6}$").arg(track));
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray name = QFile::encodeName(entry);
        if (saved.match(entry).hasMatch() && S_ISREG(entryMode(dir, name)))
            ::unlinkat(dir, name.constData(), 0);
    }
}

Descriptor openFolder(const QString &folder)
{
    return Descriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

GhostSeal ghostSealOf(const QByteArray &ghostFile)
{
    return {ghostFile.size(), crc32Of(ghostFile.constData(), size_t(ghostFile.size()))};
}

namespace {

// Seconds with three decimals: 28933 ms as "28.933".
QByteArray secondsText(int ms)
{
    return QByteArray::number(ms / 1000) + '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
}

} // namespace

QByteArray recordText(const LapRecord &record)
{
    QByteArray text = versionLine + '\n';
    text += "track " + QByteArray::number(record.track) + '\n';
    text += "time " + secondsText(record.lapMs) + '\n';
    text += "date " + record.date.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    if (record.ghost)
        text += "ghost " + QByteArray::number(record.ghost->bytes) + ' '
              + QByteArray::number(record.ghost->crc, 16).rightJustified(8, '0') + '\n';
    else
        text += "ghost none\n";
    // A lap not timed at every gate (one taken up part way) keeps no gates.
    if (record.gateMs.empty() || *std::min_element(record.gateMs.begin(), record.gateMs.end()) < 0) {
        text += "gates none\n";
    } else {
        text += "gates";
        for (int ms : record.gateMs)
            text += ' ' + secondsText(ms);
        text += '\n';
    }
    for (const auto &entry : tuningFields)
        text += QByteArray(entry.name) + ' ' + QByteArray::number(double(record.tuning.*entry.field), 'g', 9) + '\n';
    return text;
}

std::optional<LapRecord> parseRecordText(const QByteArray &text, int track, QString *error)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.first().trimmed();
    int version = 0;
    for (int v = 1; v <= recordFormatVersion; ++v)
        if (first == versionPrefix + QByteArray::number(v))
            version = v;
    if (!version)
        return refuse(error, QStringLiteral("its first line is not \"%1\"").arg(QString::fromLatin1(versionLine)));
    LapRecord record;
    record.track = track;
    record.namesGhost = version >= 2;
    // The keys a record of this version gives.
    QList<QByteArray> keys = {"track", "time", "date"};
    if (record.namesGhost)
        keys << "ghost";
    if (version >= 3)
        keys << "gates";
    for (const auto &entry : tuningFields)
        keys << entry.name;
    static const QRegularExpression timePattern(QStringLiteral("^(\\d{1,6})\\.(\\d{3})$"));
    static const QRegularExpression ghostPattern(QStringLiteral("^(\\d{1,9}) ([0-9a-f]{8})$"));
    const auto take = [&record, track](const QByteArray &key, const QString &value) -> std::optional<QString> {
        if (key == "track") {
            if (value != QString::number(track))
                return QStringLiteral(" names another track");
        } else if (key == "time") {
            const QRegularExpressionMatch match = timePattern.match(value);
            if (!match.hasMatch())
                return QStringLiteral(" is not a lap time");
            record.lapMs = match.captured(1).toInt() * 1000 + match.captured(2).toInt();
        } else if (key == "date") {
            // In UTC as it is written again, and within the years the text can hold.
            record.date = QDateTime::fromString(value, Qt::ISODate).toUTC();
            if (!record.date.isValid() || record.date.date().year() < 1 || record.date.date().year() > 9999)
                return QStringLiteral(" is not a date");
        } else if (key == "gates") {
            if (value == QLatin1String("none"))
                return std::nullopt;
            const QStringList times = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (times.isEmpty() || times.size() > mostRecordGates)
                return QStringLiteral(" gives no gates' times");
            for (const QString &time : times) {
                const QRegularExpressionMatch match = timePattern.match(time);
                if (!match.hasMatch())
                    return QStringLiteral(" is not a list of lap times");
                record.gateMs.push_back(match.captured(1).toInt() * 1000 + match.captured(2).toInt());
            }
        } else if (key == "ghost") {
            const QRegularExpressionMatch match = ghostPattern.match(value);
            if (value != QLatin1String("none") && !match.hasMatch())
                return QStringLiteral(" names no ghost file");
            if (match.hasMatch())
                record.ghost = GhostSeal{match.captured(1).toLongLong(), match.captured(2).toUInt(nullptr, 16)};
        } else {
            return readTuningValue(key, value, record.tuning);
        }
        return std::nullopt;
    };
    if (const std::optional<QString> wrong = readKeyedLines(lines, keys, "record", take))
        return refuse(error, *wrong);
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
    // Never destroyed: a lap still waiting for another game's lock is written, and may be
    // spoken of, while the process ends.
    static QMutex *const mutex = new QMutex;
    static QSet<QString> *const said = new QSet<QString>;
    QMutexLocker lock(mutex);
    if (said->contains(text))
        return;
    said->insert(text);
    std::fprintf(stderr, "tarvola: %s\n", qPrintable(text));
    std::fflush(stderr);
}

RecordStore::RecordStore(const QString &folder) : folder(folder)
{
}

QString RecordStore::recordPath(int track) const
{
    return pathOf(folder, TrackFiles(track).record);
}

QString RecordStore::ghostPath(int track) const
{
    return pathOf(folder, TrackFiles(track).ghost);
}

void RecordStore::setBeforeRenameHook(void (*hook)())
{
    beforeRename = hook;
}

RecordStore::Kept RecordStore::load(int track, int lockWaitMs)
{
    Kept kept;
    const Descriptor dir = openFolder(folder);
    if (!dir.valid())
        return kept;
    FolderLock lock(dir.get(), folder);
    QString why;
    // Without the lock the files are only read: each is whole, being renamed into place.
    const bool locked = lock.take(lockWaitMs, why) == FolderLock::State::held;
    kept.record = readRecord(dir.get(), folder, track, locked);
    if (kept.record)
        kept.ghost = readGhost(dir.get(), folder, *kept.record, locked);
    return kept;
}

RecordStore::Outcome RecordStore::keep(const LapRecord &record, const GhostLap *ghost, int lockWaitMs)
{
    const auto unwritable = [this](const QString &why) {
        recordMessage(QStringLiteral("records cannot be kept in %1 (%2); the races go on without them").arg(folder, why));
        return Outcome::failed;
    };
    if (!QDir().mkpath(folder))
        return unwritable(QStringLiteral("the folder cannot be made"));
    const Descriptor dir = openFolder(folder);
    if (!dir.valid())
        return unwritable(inWords(errno));
    FolderLock lock(dir.get(), folder);
    QString why;
    switch (lock.take(lockWaitMs, why)) {
    case FolderLock::State::busy:
        return Outcome::lockBusy;
    case FolderLock::State::failed:
        return unwritable(why.isEmpty() ? QStringLiteral("no file can be made there") : why);
    case FolderLock::State::held:
        break;
    }
    const int folderFd = dir.get();
    const TrackFiles names(record.track);
    const std::optional<LapRecord> standing = readRecord(folderFd, folder, record.track, true);
    if (standing)
        readGhost(folderFd, folder, *standing, true);
    clearLeftOvers(folderFd, folder, record.track);
    if (standing && standing->lapMs <= record.lapMs)
        return Outcome::notFaster;

    // A link, a pipe or a folder under a file's name is renamed aside itself, so that nothing
    // is written through it and nothing it stands for is replaced.
    for (const QByteArray &name : {names.record, names.ghost}) {
        const mode_t mode = entryMode(folderFd, name);
        if (!mode || S_ISREG(mode))
            continue;
        const std::optional<QByteArray> aside = putAsideEntry(folderFd, name);
        if (!aside) {
            recordMessage(QStringLiteral("%1 is %2, not a file, and cannot be moved aside; this lap is not kept")
                              .arg(pathOf(folder, name), kindOf(mode)));
            return Outcome::failed;
        }
        recordMessage(QStringLiteral("%1 is %2, not a file; it is kept as %3, and the game writes its own file there")
                          .arg(pathOf(folder, name), kindOf(mode), pathOf(folder, *aside)));
    }

    // Both files whole and on the disk beside the old pair before anything is renamed: a
    // failure on the way (a full disk, a kill) leaves the old pair as it was.
    LapRecord kept = record;
    kept.namesGhost = true;
    const QByteArray ghostBytes = ghost ? encodeGhost(*ghost) : QByteArray();
    if (ghost)
        kept.ghost = ghostSealOf(ghostBytes);
    else
        kept.ghost.reset();
    int error = 0;
    if (ghost && !writeSynced(folderFd, names.ghostNew, ghostBytes, error))
        return unwritable(inWords(error));
    if (!writeSynced(folderFd, names.recordNew, recordText(kept), error)) {
        ::unlinkat(folderFd, names.ghostNew.constData(), 0);
        return unwritable(inWords(error));
    }
    if (beforeRename)
        beforeRename();
    // The commit: from this rename on the folder holds the new record, and the reader takes
    // the ghost it names, wherever it waits.
    if (::renameat(folderFd, names.recordNew.constData(), folderFd, names.record.constData()) != 0) {
        error = errno;
        ::unlinkat(folderFd, names.recordNew.constData(), 0);
        ::unlinkat(folderFd, names.ghostNew.constData(), 0);
        return unwritable(inWords(error));
    }
    syncFolder(folderFd);
    if (ghost)
        ::renameat(folderFd, names.ghostNew.constData(), folderFd, names.ghost.constData());
    else
        // A record without a ghost of its own lap (one too long to keep) leaves no other lap's.
        ::unlinkat(folderFd, names.ghost.constData(), 0);
    syncFolder(folderFd);
    return Outcome::written;
}

bool RecordStore::keepIfFaster(const LapRecord &record, const GhostLap *ghost)
{
    const Outcome outcome = keep(record, ghost, defaultLockWaitMs);
    if (outcome == Outcome::lockBusy)
        recordMessage(QStringLiteral("another game holds the records in %1; this lap is not kept").arg(folder));
    return outcome == Outcome::written;
}

// Each track's tuning, kept beside its record under the same rules.
namespace {

const QByteArray tuningPrefix = QByteArrayLiteral("tarvola tuning ");
const QByteArray tuningVersionLine = tuningPrefix + QByteArray::number(tuningFormatVersion);
// Seventeen short lines; a file far larger is none of the game's.
const qint64 largestTuningFile = 64 * 1024;

QByteArray tuningName(int track)
{
    return "track" + QByteArray::number(track) + ".tuning";
}

std::optional<CarSettings> refuseTuning(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

std::optional<CarSettings> readTuning(int dir, const QString &folder, int track, bool locked)
{
    const QByteArray name = tuningName(track);
    const ReadFile read = readRegular(dir, name, largestTuningFile);
    if (read.found == ReadFile::absent
        || sayUnreadable(folder, name, read, QStringLiteral("track %1 starts from the default tuning").arg(track)))
        return std::nullopt;
    QString error = QStringLiteral("it is larger than a tuning");
    const std::optional<CarSettings> tuning = read.tooLarge ? std::nullopt : parseTuningText(read.bytes, track, &error);
    if (!tuning)
        setAside(dir, folder, name, error, locked);
    return tuning;
}

} // namespace

QByteArray tuningText(int track, const CarSettings &tuning)
{
    QByteArray text = tuningVersionLine + '\n';
    text += "track " + QByteArray::number(track) + '\n';
    for (const auto &entry : tuningFields)
        text += QByteArray(entry.name) + ' ' + QByteArray::number(double(tuning.*entry.field), 'g', 9) + '\n';
    return text;
}

std::optional<CarSettings> parseTuningText(const QByteArray &text, int track, QString *error)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != tuningVersionLine)
        return refuseTuning(error,
                            QStringLiteral("its first line is not \"%1\"").arg(QString::fromLatin1(tuningVersionLine)));
    CarSettings tuning;
    // The keys a tuning file gives.
    QList<QByteArray> keys = {"track"};
    for (const auto &entry : tuningFields)
        keys << entry.name;
    const auto take = [&tuning, track](const QByteArray &key, const QString &value) -> std::optional<QString> {
        if (key == "track")
            return value == QString::number(track) ? std::nullopt
                                                   : std::optional<QString>(QStringLiteral(" names another track"));
        return readTuningValue(key, value, tuning);
    };
    if (const std::optional<QString> wrong = readKeyedLines(lines, keys, "tuning", take))
        return refuseTuning(error, *wrong);
    return tuning;
}

QString RecordStore::tuningPath(int track) const
{
    return pathOf(folder, tuningName(track));
}

std::optional<CarSettings> RecordStore::loadTuning(int track, int lockWaitMs)
{
    const Descriptor dir = openFolder(folder);
    if (!dir.valid())
        return std::nullopt;
    FolderLock lock(dir.get(), folder);
    QString why;
    // Without the lock the file is only read: it is whole, being renamed into place.
    const bool locked = lock.take(lockWaitMs, why) == FolderLock::State::held;
    return readTuning(dir.get(), folder, track, locked);
}

RecordStore::Outcome RecordStore::keepTuning(int track, const CarSettings &tuning, int lockWaitMs)
{
    const auto unwritable = [this, track](const QString &why) {
        recordMessage(QStringLiteral("the tuning of track %1 cannot be kept in %2 (%3); the races go on with it all "
                                     "the same")
                          .arg(track)
                          .arg(folder, why));
        return Outcome::failed;
    };
    if (!QDir().mkpath(folder))
        return unwritable(QStringLiteral("the folder cannot be made"));
    const Descriptor dir = openFolder(folder);
    if (!dir.valid())
        return unwritable(inWords(errno));
    FolderLock lock(dir.get(), folder);
    QString why;
    switch (lock.take(lockWaitMs, why)) {
    case FolderLock::State::busy:
        recordMessage(QStringLiteral("another game holds the records in %1; this tuning is not kept").arg(folder));
        return Outcome::lockBusy;
    case FolderLock::State::failed:
        return unwritable(why.isEmpty() ? QStringLiteral("no file can be made there") : why);
    case FolderLock::State::held:
        break;
    }
    const int folderFd = dir.get();
    const QByteArray name = tuningName(track);
    const QByteArray aside = name + ".new";
    // What a write killed on its way left goes; a damaged file is set aside, not lost.
    if (entryMode(folderFd, aside) && !S_ISDIR(entryMode(folderFd, aside)))
        ::unlinkat(folderFd, aside.constData(), 0);
    readTuning(folderFd, folder, track, true);
    const mode_t mode = entryMode(folderFd, name);
    if (mode && !S_ISREG(mode)) {
        const std::optional<QByteArray> movedTo = putAsideEntry(folderFd, name);
        if (!movedTo)
            return unwritable(QStringLiteral("%1 is %2, not a file, and cannot be moved aside")
                                  .arg(pathOf(folder, name), kindOf(mode)));
        recordMessage(QStringLiteral("%1 is %2, not a file; it is kept as %3, and the game writes its own file there")
                          .arg(pathOf(folder, name), kindOf(mode), pathOf(folder, *movedTo)));
    }
    int error = 0;
    if (!writeSynced(folderFd, aside, tuningText(track, tuning), error))
        return unwritable(inWords(error));
    if (::renameat(folderFd, aside.constData(), folderFd, name.constData()) != 0) {
        error = errno;
        ::unlinkat(folderFd, aside.constData(), 0);
        return unwritable(inWords(error));
    }
    syncFolder(folderFd);
    return Outcome::written;
}
