// The tracks' records on disk: the text a player reads, and records that survive what a
// machine does to files: a game killed at any system call of a write, a full disk, two games
// finishing laps at the same moment, a game holding the lock for long, a damaged file, pipes,
// links and folders where files should be, and a data folder that cannot be written.
// The faults happen to real processes (record_writer, the store of a second game, killed by
// strace at a chosen system call) on real file systems (a small tmpfs where one can be mounted).
#include "records/recordstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LapRecord sampleRecord(int track, int lapMs)
{
    LapRecord record;
    record.track = track;
    record.lapMs = lapMs;
    record.date = QDateTime(QDate(2026, 12, 18), QTime(20, 51, 24), Qt::UTC);
    record.tuning.enginePower = 2500;
    record.tuning.rollInfluence = 0.25f;
    return record;
}

struct Writer
{
    QProcess process;
    void start(const QString &folder, const QStringList &arguments)
    {
        process.start(QStringLiteral(RECORD_WRITER), QStringList{folder, QStringLiteral("1")} + arguments);
    }
    // Ends and returns its exit code, with its standard error in `errors`.
    int finish(QString *errors = nullptr)
    {
        if (!process.waitForFinished(30000))
            return -1;
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// What a second game reading the folder finds: "record MS ghost STEPS" or "record none".
QString loadedBy(const QString &folder, QString *errors = nullptr)
{
    Writer reader;
    reader.start(folder, {QStringLiteral("load")});
    reader.finish(errors);
    return QString::fromLatin1(reader.process.readAllStandardOutput()).trimmed();
}

int keepBy(const QString &folder, const QStringList &arguments, QString *errors = nullptr)
{
    Writer writer;
    writer.start(folder, QStringList{QStringLiteral("keep")} + arguments);
    return writer.finish(errors);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record as games before this one wrote it (format 1: no ghost line), of the tuning's defaults.
QByteArray firstFormatRecord(int track, const QByteArray &time)
{
    return "tarvola lap record 1\ntrack " + QByteArray::number(track) + "\ntime " + time
         + "\ndate 2026-12-18T20:51:24Z\n"
           "chassisMass 900\nenginePower 2500\nbrakePower 200\nwheelRadius 0.5\n"
           "frictionFront 1000\nfrictionRear 1000\nsuspensionStiffnessRear 20\n"
           "suspensionDampingRear 2.29999995\nsuspensionCompressionRear 4.4000001\n"
           "suspensionStiffnessFront 20\nsuspensionDampingFront 2.29999995\n"
           "suspensionCompressionFront 4.4000001\nrollInfluence 0.25\n"
           "suspensionRestLengthFront 0.400000006\nsuspensionRestLengthRear 0.400000006\n"
           "massPosition 1\n";
}

// A data folder holding a record of 30.000 s on track 1 with its ghost of 120 steps, and
// the two files' bytes as they were written; in `base` when one is given.
struct FolderWithRecord
{
    explicit FolderWithRecord(const QString &base = QString())
        : folder((base.isEmpty() ? home.path() : base) + "/tarvola"), store(folder)
    {
        written = keepBy(folder, {"30000"}) == 0;
        oldRecord = contents(store.recordPath(1));
        oldGhost = contents(store.ghostPath(1));
    }
    bool unchanged() const
    {
        return contents(store.recordPath(1)) == oldRecord && contents(store.ghostPath(1)) == oldGhost;
    }
    QTemporaryDir home;
    const QString folder;
    RecordStore store;
    bool written = false;
    QByteArray oldRecord, oldGhost;
};

// What stands in a folder, every kind of entry, sorted.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat entry;
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode : 0;
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// A small tmpfs mounted for the test, unmounted as it goes.
struct SmallDisk
{
    explicit SmallDisk(int kilobytes)
    {
        mounted = QProcess::execute(QStringLiteral("mount"),
                                    {"-t", "tmpfs", "-o", QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                     "tmpfs", place.path()})
               == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {"-l", place.path()});
    }
    // Fills the disk with one file until a write is refused, less `spareBytes` taken off it.
    bool fill(qint64 spareBytes)
    {
        QFile filler(place.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        return filler.resize(qMax<qint64>(0, filler.size() - spareBytes));
    }
    QTemporaryDir place;
    bool mounted = false;
};

// The lap a reader finds, and the files behind it as bytes: a record's lap time and the ghost
// file it stands with.
struct Pair
{
    QString loaded;
    QByteArray ghost;
};

} // namespace

class RecordStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void recordTextIsPlainAndReadsBack();
    void recordsOfEachFormatRead_data();
    void recordsOfEachFormatRead();
    void damagedRecordTexts_data();
    void damagedRecordTexts();
    void onlyAFasterLapReplacesTheRecord();
    void killedBetweenWriteAndRenameLeavesTheOldRecord();
    void killedAtAnySystemCallLeavesTheOldPairOrTheNew_data();
    void killedAtAnySystemCallLeavesTheOldPairOrTheNew();
    void aPairOfTheFirstFormatStillReads();
    void fullDiskLeavesTheOldRecord_data();
    void fullDiskLeavesTheOldRecord();
    void thingsThatAreNotFilesArePassedOver_data();
    void thingsThatAreNotFilesArePassedOver();
    void aLapWaitsInMemoryForALockHeldLong_data();
    void aLapWaitsInMemoryForALockHeldLong();
    void twoGamesFinishingAtOnceKeepTheFaster_data();
    void twoGamesFinishingAtOnceKeepTheFaster();
    void damagedFilesAreKeptAsideAndSaidOnce_data();
    void damagedFilesAreKeptAsideAndSaidOnce();
    void unwritableFolderIsSaidOnce();
    void playerFolderFollowsXdgDataHome();
};

void RecordStoreTest::recordTextIsPlainAndReadsBack()
{
    const LapRecord record = sampleRecord(2, 28933);
    const QByteArray text = recordText(record);
    QVERIFY2(text.startsWith("tarvola lap record 3\ntrack 2\ntime 28.933\ndate 2026-12-18T20:51:24Z\n"
                             "ghost none\ngates none\nchassisMass 900\nenginePower 2500\n"),
             text.constData());
    QVERIFY(text.contains("\nrollInfluence 0.25\n"));
    QCOMPARE(text.count('\n'), 22);
    QString error;
    const std::optional<LapRecord> back = parseRecordText(text, 2, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->lapMs, 28933);
    QCOMPARE(back->date, record.date);
    QCOMPARE(back->tuning.enginePower, 2500.0f);
    QCOMPARE(back->tuning.rollInfluence, 0.25f);
    QCOMPARE(back->tuning.chassisMass, 900.0f);
    // A lap of under a second and one of over 100 s keep their three decimals.
    QVERIFY(recordText(sampleRecord(1, 905)).contains("\ntime 0.905\n"));
    QVERIFY(recordText(sampleRecord(1, 100500)).contains("\ntime 100.500\n"));
    QVERIFY(back->namesGhost && !back->ghost);
    // Comments and blank lines a player adds are read past.
    QVERIFY(parseRecordText(text + "\n# my best\n", 2, nullptr));

    // A record kept with its ghost names the ghost file by its length and CRC-32.
    LapRecord withGhost = record;
    withGhost.ghost = GhostSeal{48213, 0x09a0c31fu};
    const QByteArray sealed = recordText(withGhost);
    QVERIFY2(sealed.contains("\ndate 2026-12-18T20:51:24Z\nghost 48213 09a0c31f\ngates none\nchassisMass 900\n"), sealed.constData());
    const std::optional<LapRecord> sealedBack = parseRecordText(sealed, 2, &error);
    QVERIFY2(sealedBack && sealedBack->ghost, qPrintable(error));
    QCOMPARE(sealedBack->ghost->bytes, qint64(48213));
    QCOMPARE(sealedBack->ghost->crc, 0x09a0c31fu);

    // A record of the first format, as games before this one wrote it, still reads; its ghost
    // is the one of its time.
    const QByteArray firstFormat = firstFormatRecord(2, "28.933");
    const std::optional<LapRecord> old = parseRecordText(firstFormat, 2, &error);
    QVERIFY2(old, qPrintable(error));
    QVERIFY(!old->namesGhost);
    QCOMPARE(old->lapMs, 28933);
    QCOMPARE(old->date, record.date);
    QCOMPARE(old->tuning.enginePower, 2500.0f);
    QCOMPARE(old->tuning.suspensionDampingRear, 2.3f);
    // A ghost line is no part of the first format.
    QVERIFY(!parseRecordText(QByteArray(firstFormat).replace("massPosition 1\n", "massPosition 1\nghost none\n"), 2,
                             nullptr));
}

Q_DECLARE_METATYPE(QList<int>)

// Format 3 keeps the record lap's time at each gate and reads it back to the millisecond;
// records of formats 1 and 2, kept before gates were, still read, with no gates; a gates line
// belongs to format 3 alone.
void RecordStoreTest::recordsOfEachFormatRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("namesGhost");
    QTest::addColumn<QList<int>>("gates");
    LapRecord timed = sampleRecord(1, 28933);
    timed.gateMs = {905, 9870, 15001, 100500};
    const QByteArray third = recordText(timed);
    const QByteArray second = QByteArray(third)
                                  .replace("tarvola lap record 3\n", "tarvola lap record 2\n")
                                  .replace("gates 0.905 9.870 15.001 100.500\n", "");
    QTest::newRow("format 3 with its gates") << third << true << true << QList<int>{905, 9870, 15001, 100500};
    QTest::newRow("format 3 without gates") << recordText(sampleRecord(1, 28933)) << true << true << QList<int>();
    QTest::newRow("format 2") << second << true << true << QList<int>();
    QTest::newRow("format 1") << firstFormatRecord(1, "28.933") << true << false << QList<int>();
    QTest::newRow("format 2 with a gates line")
        << QByteArray(second).replace("ghost none\n", "ghost none\ngates 1.000\n") << false << true << QList<int>();
    QTest::newRow("format 1 with a gates line")
        << firstFormatRecord(1, "28.933").replace("massPosition 1\n", "massPosition 1\ngates 1.000\n") << false << false
        << QList<int>();
}

void RecordStoreTest::recordsOfEachFormatRead()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, reads);
    QFETCH(bool, namesGhost);
    QFETCH(QList<int>, gates);
    QString error;
    const std::optional<LapRecord> back = parseRecordText(text, 1, &error);
    QCOMPARE(bool(back), reads);
    if (!reads) {
        QVERIFY2(error.contains("is not part of a record"), qPrintable(error));
        return;
    }
    QCOMPARE(back->lapMs, 28933);
    QCOMPARE(back->namesGhost, namesGhost);
    QCOMPARE(QList<int>(back->gateMs.begin(), back->gateMs.end()), gates);
    // Written again it is a record of this format, and reads back the same.
    const std::optional<LapRecord> again = parseRecordText(recordText(*back), 1, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(QList<int>(again->gateMs.begin(), again->gateMs.end()), gates);
}

void RecordStoreTest::damagedRecordTexts_data()
{
    // Each text with the reason a player is told, which names the line or the key.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    const QByteArray good = recordText(sampleRecord(1, 28933));
    const QString notFirst = "its first line is not \"tarvola lap record 3\"";
    QTest::newRow("empty") << QByteArray() << notFirst;
    QTest::newRow("binary") << QByteArray("\x00\xff\x13garbage", 10) << notFirst;
    QTest::newRow("a later version") << QByteArray(good).replace("record 3\n", "record 4\n") << notFirst;
    QTest::newRow("no version") << QByteArray(good).replace("tarvola lap record 3\n", "") << notFirst;
    QTest::newRow("another track") << QByteArray(good).replace("track 1\n", "track 3\n") << "line 2 names another track";
    QTest::newRow("cut in half") << good.left(good.size() / 2) << "";
    QTest::newRow("cut after a line") << good.left(good.lastIndexOf('\n', good.size() / 2) + 1) << "it gives no ";
    QTest::newRow("time without milliseconds") << QByteArray(good).replace("28.933", "28.9") << "line 3 is not a lap time";
    QTest::newRow("negative time") << QByteArray(good).replace("28.933", "-28.933") << "line 3 is not a lap time";
    QTest::newRow("no time") << QByteArray(good).replace("time 28.933\n", "") << "it gives no time";
    QTest::newRow("zero time") << QByteArray(good).replace("28.933", "0.000") << "its lap took no time";
    QTest::newRow("two times") << QByteArray(good).replace("time 28.933\n", "time 28.933\ntime 20.000\n")
                               << "line 4 gives time a second time";
    QTest::newRow("bad date") << QByteArray(good).replace("2026-12-18", "2026-13-45") << "line 4 is not a date";
    QTest::newRow("tuning not a number") << QByteArray(good).replace("enginePower 2500", "enginePower fast")
                                         << "line 8 is not a number";
    QTest::newRow("tuning infinite") << QByteArray(good).replace("enginePower 2500", "enginePower inf")
                                     << "line 8 is not a number";
    QTest::newRow("unknown line") << good + "turbo 1\n" << "line 23 is not part of a record";
    // Sixteen tuning lines, one key twice and another missing: counting them is not enough.
    QTest::newRow("a key twice and another missing")
        << QByteArray(good).replace("frictionRear 1000\n", "frictionFront 1000\n") << "line 12 gives frictionFront a second time";
    QTest::newRow("a tuning key missing") << QByteArray(good).replace("frictionRear 1000\n", "") << "it gives no frictionRear";
    QTest::newRow("no ghost line") << QByteArray(good).replace("ghost none\n", "") << "it gives no ghost";
    QTest::newRow("ghost of no file") << QByteArray(good).replace("ghost none\n", "ghost 12 kilobytes\n")
                                      << "line 5 names no ghost file";
    QTest::newRow("ghost named twice") << QByteArray(good).replace("ghost none\n", "ghost none\nghost 10 0000abcd\n")
                                       << "line 6 gives ghost a second time";
    QTest::newRow("no gates line") << QByteArray(good).replace("gates none\n", "") << "it gives no gates";
    QTest::newRow("gates of no times") << QByteArray(good).replace("gates none\n", "gates\n")
                                       << "line 6 gives no gates' times";
    QTest::newRow("a gate's time without milliseconds")
        << QByteArray(good).replace("gates none\n", "gates 4.212 9.87\n") << "line 6 is not a list of lap times";
    QTest::newRow("a negative gate time")
        << QByteArray(good).replace("gates none\n", "gates -4.212\n") << "line 6 is not a list of lap times";
    QByteArray tooMany = "gates";
    for (int i = 0; i <= mostRecordGates; ++i)
        tooMany += " 1.000";
    QTest::newRow("more gates than a track has") << QByteArray(good).replace("gates none\n", tooMany + "\n")
                                                 << "line 6 gives no gates' times";
}

void RecordStoreTest::damagedRecordTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!parseRecordText(text, 1, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.startsWith(reason), qPrintable(error));
}

void RecordStoreTest::onlyAFasterLapReplacesTheRecord()
{
    QTemporaryDir home;
    const QString folder = home.filePath("tarvola");
    RecordStore store(folder);
    QVERIFY(!store.load(1).record);
    QVERIFY(!QFile::exists(folder));

    QCOMPARE(keepBy(folder, {"30000"}), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 30000 ghost 120"));
    QCOMPARE(keepBy(folder, {"30000"}), 1);
    QCOMPARE(keepBy(folder, {"31000", "--ghost-steps", "50"}), 1);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 30000 ghost 120"));
    QCOMPARE(keepBy(folder, {"29000", "--ghost-steps", "80"}), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 29000 ghost 80"));
    // The other tracks' records are their own.
    QVERIFY(!store.load(2).record);
    // Only the two files of the track, nothing left aside.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"track1.ghost", "track1.record"}));
}

void RecordStoreTest::killedBetweenWriteAndRenameLeavesTheOldRecord()
{
    FolderWithRecord kept;
    QVERIFY(kept.written);
    const QString &folder = kept.folder;

    Writer writer;
    writer.start(folder, {"keep", "25000", "--ghost-steps", "300", "--stop-before-rename"});
    QVERIFY(writer.process.waitForReadyRead(30000));
    QCOMPARE(writer.process.readLine().trimmed(), QByteArray("before rename"));
    // Both new files are whole on disk beside the old ones now.
    QVERIFY(QDir(folder).entryList(QDir::Files).size() > 2);
    writer.process.kill();
    QVERIFY(writer.process.waitForFinished(30000));

    QVERIFY(kept.unchanged());
    QString errors;
    QCOMPARE(loadedBy(folder, &errors), QStringLiteral("record 30000 ghost 120"));
    QCOMPARE(errors, QString());
    // The dead game's lock does not hold up the next lap.
    QCOMPARE(keepBy(folder, {"26000"}), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 26000 ghost 120"));
}

void RecordStoreTest::killedAtAnySystemCallLeavesTheOldPairOrTheNew_data()
{
    QTest::addColumn<QString>("before");  // what the folder holds: "pair", "first format" or "nothing"
    QTest::addColumn<int>("ghostSteps");  // the new lap's ghost, 0 for a lap too long to keep one
    QTest::newRow("a lap and its ghost over a pair") << "pair" << 250;
    QTest::newRow("a lap too long for a ghost over a pair") << "pair" << 0;
    QTest::newRow("a lap and its ghost over a pair of the first format") << "first format" << 250;
    QTest::newRow("a lap and its ghost into an empty folder") << "nothing" << 250;
}

// The real writer is killed by strace at the first, the second, ... call of each system call
// that writes, syncs, renames or removes, one kill a run, every call of one write in turn. A
// second game then finds the old pair or the new one, every byte of the ghost it names as that
// pair's, nothing set aside as damaged; and its next lap leaves nothing of the killed write.
void RecordStoreTest::killedAtAnySystemCallLeavesTheOldPairOrTheNew()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (setup.sh installs it)");
    QProcess probe;
    probe.start(strace, {"-qq", "-o", "/dev/null", "true"});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP(qPrintable("strace cannot trace a program here: " + QString::fromLocal8Bit(probe.readAllStandardError())));
    QFETCH(QString, before);
    QFETCH(int, ghostSteps);
    QTemporaryDir home;
    // LeakSanitizer cannot look for leaks in a traced program and fails it at its exit: the
    // sanitizer build's writer looks for none while strace traces it.
    QProcessEnvironment tracedEnvironment = QProcessEnvironment::systemEnvironment();
    if (tracedEnvironment.contains(QStringLiteral("ASAN_OPTIONS")))
        tracedEnvironment.insert(QStringLiteral("ASAN_OPTIONS"),
                                 tracedEnvironment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));

    QMap<QString, QByteArray> oldFiles;
    if (before != "nothing") {
        const QString made = home.filePath("made");
        QCOMPARE(keepBy(made, {"30000"}), 0);
        oldFiles["track1.ghost"] = contents(made + "/track1.ghost");
        oldFiles["track1.record"] =
            before == "pair" ? contents(made + "/track1.record") : firstFormatRecord(1, "30.000");
    }
    const auto lay = [&oldFiles](const QString &folder) {
        if (!QDir().mkpath(folder))
            return false;
        for (auto file = oldFiles.cbegin(); file != oldFiles.cend(); ++file)
            if (!writeFile(folder + "/" + file.key(), file.value()))
                return false;
        return true;
    };
    const QString oldLoaded = before == "nothing" ? QStringLiteral("record none") : QStringLiteral("record 30000 ghost 120");
    const QString newLoaded = QStringLiteral("record 25000 ghost %1").arg(ghostSteps);
    const QStringList lap = {"1", "keep", "25000", "--ghost-steps", QString::number(ghostSteps)};
    const QStringList calls = {"write", "fsync", "fdatasync", "rename", "renameat", "renameat2", "unlink", "unlinkat"};

    // One write untouched, traced: the calls it makes, and the new pair's ghost.
    const QString traced = home.filePath("traced");
    QVERIFY(lay(traced));
    const QString log = home.filePath("calls.log");
    QProcess tracer;
    tracer.setProcessEnvironment(tracedEnvironment);
    tracer.start(strace, QStringList{"-f", "-qq", "-o", log, "-e", "trace=" + calls.join(','), RECORD_WRITER, traced} + lap);
    QVERIFY(tracer.waitForFinished(30000));
    QCOMPARE(tracer.exitCode(), 0);
    QCOMPARE(loadedBy(traced), newLoaded);
    const QByteArray newGhost = contents(traced + "/track1.ghost");
    QMap<QString, int> made;
    static const QRegularExpression call(QStringLiteral("^\\d+\\s+(\\w+)\\("));
    for (const QByteArray &line : contents(log).split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromLatin1(line));
        if (match.hasMatch() && calls.contains(match.captured(1)))
            ++made[match.captured(1)];
    }
    QVERIFY2(made.value("rename") + made.value("renameat") + made.value("renameat2") >= (ghostSteps ? 2 : 1),
             qPrintable(QString::fromLatin1(contents(log))));
    QVERIFY(made.value("fsync") + made.value("fdatasync") >= 2);

    int kills = 0, oldPairs = 0, newPairs = 0;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        for (int n = 1; n <= it.value(); ++n) {
            const QString at = QStringLiteral("%1 %2 of %3").arg(it.key()).arg(n).arg(it.value());
            const QString folder = home.filePath(QStringLiteral("%1-%2").arg(it.key()).arg(n));
            QVERIFY(lay(folder));
            QProcess killed;
            killed.setProcessEnvironment(tracedEnvironment);
            killed.start(strace, QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + it.key(), "-e",
                                             QStringLiteral("inject=%1:signal=KILL:when=%2").arg(it.key()).arg(n),
                                             RECORD_WRITER, folder}
                                     + lap);
            QVERIFY(killed.waitForFinished(30000));
            // strace ends as its tracee did, by the signal.
            QVERIFY2(killed.exitStatus() == QProcess::CrashExit || killed.exitCode() == 128 + SIGKILL,
                     qPrintable(at + ": not killed"));
            ++kills;

            QString said;
            const QString found = loadedBy(folder, &said);
            QVERIFY2(found == oldLoaded || found == newLoaded, qPrintable(at + ": " + found));
            QVERIFY2(said.isEmpty(), qPrintable(at + ": " + said));
            const bool isNew = found == newLoaded;
            ++(isNew ? newPairs : oldPairs);
            QVERIFY2(contents(folder + "/track1.ghost") == (isNew ? newGhost : oldFiles.value("track1.ghost")),
                     qPrintable(at));
            if (isNew)
                QVERIFY(QFile::exists(folder + "/track1.record"));
            else
                QVERIFY2(contents(folder + "/track1.record") == oldFiles.value("track1.record"), qPrintable(at));

            QCOMPARE(keepBy(folder, {"20000"}), 0);
            QCOMPARE(entriesOf(folder), QStringList({"track1.ghost", "track1.record"}));
            QCOMPARE(loadedBy(folder), QStringLiteral("record 20000 ghost 120"));
        }
    }
    QVERIFY(oldPairs > 0 && newPairs > 0);
    qInfo("%d kills, one at each call of %s: %d left the old pair, %d the new one", kills,
          qPrintable(QStringList(made.keys()).join(", ")), oldPairs, newPairs);
}

// A folder of a game before this one (a record of format 1 and its ghost) reads, and gives way
// to a faster lap.
void RecordStoreTest::aPairOfTheFirstFormatStillReads()
{
    QTemporaryDir home;
    const QString made = home.filePath("made");
    QCOMPARE(keepBy(made, {"30000"}), 0);
    const QString folder = home.filePath("tarvola");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/track1.record", firstFormatRecord(1, "30.000")));
    QVERIFY(QFile::copy(made + "/track1.ghost", folder + "/track1.ghost"));
    QString said;
    QCOMPARE(loadedBy(folder, &said), QStringLiteral("record 30000 ghost 120"));
    QCOMPARE(said, QString());
    QCOMPARE(keepBy(folder, {"31000"}), 1);
    QCOMPARE(keepBy(folder, {"29000", "--ghost-steps", "90"}), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 29000 ghost 90"));
    QVERIFY(contents(folder + "/track1.record").startsWith("tarvola lap record 3\n"));
}

void RecordStoreTest::fullDiskLeavesTheOldRecord_data()
{
    // A file-size limit set in the writer (SIGXFSZ ignored, so a write past it fails as on a
    // full disk) needs no rights; a small tmpfs is a disk that is full, where one can be mounted.
    QTest::addColumn<QString>("disk");    // "limit" or "tmpfs"
    QTest::addColumn<int>("room");        // the limit in bytes, or the bytes left free on the tmpfs
    QTest::addColumn<int>("ghostSteps");  // 0: a lap of over ten minutes, kept without a ghost
    QTest::addColumn<QString>("reason");
    const QString tooLarge = "the file would grow past the largest this system allows";
    QTest::newRow("a ghost past a file-size limit") << "limit" << 2048 << 2000 << tooLarge;
    QTest::newRow("a record past a file-size limit, its lap too long for a ghost") << "limit" << 200 << 0 << tooLarge;
    QTest::newRow("a ghost on a disk with 13 pages free") << "tmpfs" << 13 * 4096 << 6000 << "the disk is full";
    QTest::newRow("a record on a full disk, its lap too long for a ghost") << "tmpfs" << 0 << 0 << "the disk is full";
}

void RecordStoreTest::fullDiskLeavesTheOldRecord()
{
    QFETCH(QString, disk);
    QFETCH(int, room);
    QFETCH(int, ghostSteps);
    QFETCH(QString, reason);
    std::unique_ptr<SmallDisk> small;
    if (disk == "tmpfs") {
        small = std::make_unique<SmallDisk>(1024);
        if (!small->mounted)
            QSKIP("no tmpfs can be mounted here (mounting needs root); the rows of a file-size limit stand for it");
    }
    FolderWithRecord kept(small ? small->place.path() : QString());
    QVERIFY(kept.written);
    const QString &folder = kept.folder;
    const QStringList lap = {"25000", "--ghost-steps", QString::number(ghostSteps)};
    QStringList arguments = lap;
    if (small)
        QVERIFY(small->fill(room));
    else
        arguments << "--file-size-limit" << QString::number(room);

    // Every byte is checked before anything is renamed: the old pair stays, said once, in words.
    QString errors;
    QCOMPARE(keepBy(folder, arguments, &errors), 1);
    QCOMPARE(errors, "tarvola: records cannot be kept in " + folder + " (" + reason + "); the races go on without them\n");
    QVERIFY(kept.unchanged());
    QCOMPARE(entriesOf(folder), QStringList({"track1.ghost", "track1.record"}));
    QCOMPARE(loadedBy(folder), QStringLiteral("record 30000 ghost 120"));

    // With room again, the lap is kept.
    if (small)
        QVERIFY(QFile::remove(small->place.filePath("filler")));
    QCOMPARE(keepBy(folder, lap), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 25000 ghost %1").arg(ghostSteps));
}

void RecordStoreTest::thingsThatAreNotFilesArePassedOver_data()
{
    // What is put in the folder of a record of 30.000 s and its ghost of 120 steps; what a game
    // then reads and says; what the folder holds after the game's next lap of 29.000 s.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("after");
    const QString passedOver = " not a file; the game passes it over\n";
    const QStringList pair = {"track1.ghost", "track1.record"};
    QTest::newRow("record a named pipe") << "record pipe" << "record none" << "track1.record is a named pipe," + passedOver
                                         << (pair + QStringList{"track1.record.damaged"});
    QTest::newRow("ghost a named pipe") << "ghost pipe" << "record 30000 ghost 0" << "track1.ghost is a named pipe," + passedOver
                                        << (pair + QStringList{"track1.ghost.damaged"});
    QTest::newRow("record a folder") << "record folder" << "record none" << "track1.record is a folder," + passedOver
                                     << (pair + QStringList{"track1.record.damaged"});
    QTest::newRow("record a link to another file") << "record link" << "record none"
                                                   << "track1.record is a link," + passedOver
                                                   << (pair + QStringList{"track1.record.damaged"});
    QTest::newRow("record a dangling link") << "record dangling" << "record none" << "track1.record is a link," + passedOver
                                            << (pair + QStringList{"track1.record.damaged"});
    QTest::newRow("ghost a link to another file") << "ghost link" << "record 30000 ghost 0"
                                                  << "track1.ghost is a link," + passedOver
                                                  << (pair + QStringList{"track1.ghost.damaged"});
    QTest::newRow("ghost a link to another file, no record") << "ghost link, no record" << "record none" << ""
                                                             << (pair + QStringList{"track1.ghost.damaged"});
    QTest::newRow("damaged record beside a dangling .damaged link")
        << "damaged beside dangling" << "record none"
        << "track1.record cannot be read (its first line is not \"tarvola lap record 3\"); it is kept as "
           "FOLDER/track1.record.damaged-2, and the game goes on without it\n"
        << (pair + QStringList{"track1.record.damaged", "track1.record.damaged-2"});
    QTest::newRow("record gives a key twice and misses another")
        << "key twice" << "record none"
        << "track1.record cannot be read (line 12 gives frictionFront a second time); it is kept as "
           "FOLDER/track1.record.damaged, and the game goes on without it\n"
        << (pair + QStringList{"track1.record.damaged"});
    QTest::newRow("files of a write of an earlier version killed") << "saved leftovers" << "record 30000 ghost 120" << ""
                                                                   << pair;
    QTest::newRow("lock left empty by a game killed") << "lock empty" << "record 30000 ghost 120" << "" << pair;
    QTest::newRow("lock naming a living game that holds nothing") << "lock alive" << "record 30000 ghost 120" << ""
                                                                  << pair;
    const QString lockedBeside = " not a file; the games lock the folder itself instead\n";
    QTest::newRow("lock a folder") << "lock folder" << "record 30000 ghost 120" << "records.lock is a folder," + lockedBeside
                                   << (QStringList{"records.lock"} + pair);
    QTest::newRow("lock a named pipe") << "lock pipe" << "record 30000 ghost 120" << "records.lock is a named pipe," + lockedBeside
                                       << (QStringList{"records.lock"} + pair);
    QTest::newRow("lock a dangling link") << "lock dangling" << "record 30000 ghost 120"
                                          << "records.lock is a link," + lockedBeside << (QStringList{"records.lock"} + pair);
}

// Each is read past without waiting, set aside by renaming it itself (never copied, never
// written through), and said once; no file outside the folder is written or made.
void RecordStoreTest::thingsThatAreNotFilesArePassedOver()
{
    QFETCH(QString, planted);
    QFETCH(QString, loaded);
    QFETCH(QString, said);
    QFETCH(QStringList, after);
    FolderWithRecord kept;
    QVERIFY(kept.written);
    const QString &folder = kept.folder;
    const QString record = folder + "/track1.record", ghost = folder + "/track1.ghost";
    // A file of the player's elsewhere, and a place where none is.
    const QString notes = kept.home.filePath("notes.txt");
    const QByteArray notesBytes = recordText(sampleRecord(1, 20000));
    QVERIFY(writeFile(notes, notesBytes));
    const QString nowhere = kept.home.filePath("nowhere");

    if (planted == "record pipe") {
        QVERIFY(QFile::remove(record) && makePipe(record));
    } else if (planted == "ghost pipe") {
        QVERIFY(QFile::remove(ghost) && makePipe(ghost));
    } else if (planted == "record folder") {
        QVERIFY(QFile::remove(record) && QDir().mkdir(record));
    } else if (planted == "record link") {
        QVERIFY(QFile::remove(record) && makeLink(notes, record));
    } else if (planted == "record dangling") {
        QVERIFY(QFile::remove(record) && makeLink(nowhere, record));
    } else if (planted == "ghost link") {
        QVERIFY(QFile::remove(ghost) && makeLink(notes, ghost));
    } else if (planted == "ghost link, no record") {
        QVERIFY(QFile::remove(record) && QFile::remove(ghost) && makeLink(notes, ghost));
    } else if (planted == "damaged beside dangling") {
        QVERIFY(writeFile(record, "junk") && makeLink(nowhere, record + ".damaged"));
    } else if (planted == "key twice") {
        QVERIFY(writeFile(record, QByteArray(kept.oldRecord).replace("frictionRear 1000\n", "frictionFront 1000\n")));
    } else if (planted == "saved leftovers") {
        QVERIFY(writeFile(record + ".Ab3dE9", kept.oldRecord.left(40)) && writeFile(ghost + ".x7Y2k1", "TVGHOST1"));
    } else if (planted == "lock empty") {
        QVERIFY(writeFile(folder + "/records.lock", QByteArray()));
    } else if (planted == "lock alive") {
        QVERIFY(writeFile(folder + "/records.lock", QByteArray::number(qint64(::getpid())) + "\ntarvola\n"
                                                        + QSysInfo::machineHostName().toUtf8() + "\n"));
    } else if (planted == "lock folder") {
        QVERIFY(QDir().mkdir(folder + "/records.lock"));
    } else if (planted == "lock pipe") {
        QVERIFY(makePipe(folder + "/records.lock"));
    } else if (planted == "lock dangling") {
        QVERIFY(makeLink(nowhere, folder + "/records.lock"));
    }
    const mode_t plantedMode = modeOf(planted.startsWith("ghost") ? ghost : record);

    QString errors;
    QCOMPARE(loadedBy(folder, &errors), loaded);
    QCOMPARE(errors, said.isEmpty() ? QString() : "tarvola: " + folder + "/" + QString(said).replace("FOLDER", folder));
    QCOMPARE(loadedBy(folder, &errors), loaded);

    // The next lap takes the place of what was not a file, which is kept beside it as it was.
    QCOMPARE(keepBy(folder, {"29000"}, &errors), 0);
    QVERIFY2(!errors.contains("another game"), qPrintable(errors));
    QCOMPARE(loadedBy(folder), QStringLiteral("record 29000 ghost 120"));
    after.sort();
    QCOMPARE(entriesOf(folder), after);
    if (after.contains("track1.record.damaged") && planted != "damaged beside dangling" && planted != "key twice")
        QCOMPARE(modeOf(record + ".damaged") & S_IFMT, plantedMode & S_IFMT);
    if (after.contains("track1.ghost.damaged"))
        QCOMPARE(modeOf(ghost + ".damaged") & S_IFMT, plantedMode & S_IFMT);
    QCOMPARE(contents(notes), notesBytes);
    QVERIFY(!modeOf(nowhere));
}

void RecordStoreTest::aLapWaitsInMemoryForALockHeldLong_data()
{
    QTest::addColumn<bool>("letsGo");
    QTest::newRow("the other game lets go after 7 s") << true;
    QTest::newRow("the other game never lets go") << false;
}

// Another game holds the lock past the 5 s a write waits for it: the race ends at once, its lap
// waiting in memory, and is written when the lock frees, before the game has ended. A lock
// held for good is waited for a while as the game ends, and the lap said lost.
void RecordStoreTest::aLapWaitsInMemoryForALockHeldLong()
{
    QFETCH(bool, letsGo);
    FolderWithRecord kept;
    QVERIFY(kept.written);
    const QString &folder = kept.folder;

    Writer holder;
    holder.start(folder, QStringList{"keep", "25000", "--ghost-steps", "250"}
                             + (letsGo ? QStringList{"--wait-before-rename", "7000"} : QStringList{"--stop-before-rename"}));
    QVERIFY(holder.process.waitForReadyRead(30000));
    QCOMPARE(holder.process.readLine().trimmed(), QByteArray("before rename"));

    Writer race;
    race.start(folder, {"keeper", "24000", "--ghost-steps", "240"});
    QVERIFY(race.process.waitForReadyRead(30000));
    QCOMPARE(race.process.readLine().trimmed(), QByteArray("race over"));
    QCOMPARE(holder.process.state(), QProcess::Running);

    const QString waits = "tarvola: another game holds the records in " + folder
                        + "; this lap is kept as soon as it lets them go\n";
    QString said;
    if (letsGo) {
        QCOMPARE(holder.finish(), 0);
        QCOMPARE(race.finish(&said), 0);
        QCOMPARE(said, waits);
        QCOMPARE(loadedBy(folder), QStringLiteral("record 24000 ghost 240"));
    } else {
        QCOMPARE(race.finish(&said), 0);
        QCOMPARE(said, waits + "tarvola: another game still holds the records in " + folder
                           + " as this game ends; its lap of 24.000 s on track 1 is not kept\n");
        holder.process.kill();
        QVERIFY(holder.process.waitForFinished(30000));
        QCOMPARE(loadedBy(folder), QStringLiteral("record 30000 ghost 120"));
    }
}

void RecordStoreTest::twoGamesFinishingAtOnceKeepTheFaster_data()
{
    // How long each game lingers between reading the record and renaming its own into place:
    // without the lock, the game that renames last would win whatever its time.
    QTest::addColumn<int>("fasterWaits");
    QTest::addColumn<int>("slowerWaits");
    QTest::addColumn<bool>("lockIsAFolder");
    QTest::newRow("the slower renames last") << 0 << 400 << false;
    QTest::newRow("the faster renames last") << 400 << 0 << false;
    QTest::newRow("both linger") << 200 << 200 << false;
    // records.lock a folder: the games lock the data folder itself, one at a time all the same.
    QTest::newRow("the slower renames last, the lock a folder") << 0 << 400 << true;
    QTest::newRow("the faster renames last, the lock a folder") << 400 << 0 << true;
}

void RecordStoreTest::twoGamesFinishingAtOnceKeepTheFaster()
{
    QFETCH(int, fasterWaits);
    QFETCH(int, slowerWaits);
    QFETCH(bool, lockIsAFolder);
    QTemporaryDir home;
    const QString folder = home.filePath("tarvola");
    QCOMPARE(keepBy(folder, {"40000"}), 0);
    if (lockIsAFolder)
        QVERIFY(QDir().mkdir(folder + "/records.lock"));

    Writer faster, slower;
    faster.start(folder, {"keep", "31000", "--ghost-steps", "310", "--wait-before-rename", QString::number(fasterWaits)});
    slower.start(folder, {"keep", "32000", "--ghost-steps", "320", "--wait-before-rename", QString::number(slowerWaits)});
    const int fasterEnd = faster.finish();
    const int slowerEnd = slower.finish();
    QCOMPARE(fasterEnd, 0);
    QVERIFY(slowerEnd == 0 || slowerEnd == 1);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 31000 ghost 310"));
}

void RecordStoreTest::damagedFilesAreKeptAsideAndSaidOnce_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("record of noise") << "track1.record" << QByteArray("\x7f\x45\x4c\x46 not a record") << "record none";
    QTest::newRow("record cut short") << "track1.record" << QByteArray("tarvola lap record 1\ntrack 1\ntime 2") << "record none";
    QTest::newRow("ghost of noise") << "track1.ghost" << QByteArray(5000, '\x55') << "record 30000 ghost 0";
    QTest::newRow("ghost of another lap") << "" << QByteArray() << "record 30000 ghost 0";
}

// The damaged file stays, renamed, for the player to look at; the game says so once, goes on
// without what it held, and the next good lap is kept again.
void RecordStoreTest::damagedFilesAreKeptAsideAndSaidOnce()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, loaded);
    QTemporaryDir home;
    const QString folder = home.filePath("tarvola");
    QCOMPARE(keepBy(folder, {"30000"}), 0);
    if (damaged.isEmpty()) {
        // A ghost of another lap than the record's, as a crash between the two renames leaves.
        damaged = "track1.ghost";
        QTemporaryDir other;
        QCOMPARE(keepBy(other.filePath("t"), {"29000"}), 0);
        bytes = contents(other.filePath("t/track1.ghost"));
    }
    QFile file(folder + "/" + damaged);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    QString errors;
    QCOMPARE(loadedBy(folder, &errors), loaded);
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith("tarvola: " + folder + "/" + damaged + " cannot be read ("), qPrintable(errors));
    QVERIFY2(errors.contains("it is kept as " + folder + "/" + damaged + ".damaged"), qPrintable(errors));
    QCOMPARE(contents(folder + "/" + damaged + ".damaged"), bytes);
    QVERIFY(!QFile::exists(folder + "/" + damaged));

    QCOMPARE(loadedBy(folder, &errors), loaded);
    QCOMPARE(errors, QString());
    QCOMPARE(keepBy(folder, {"29500"}), 0);
    QCOMPARE(loadedBy(folder), QStringLiteral("record 29500 ghost 120"));
    QCOMPARE(contents(folder + "/" + damaged + ".damaged"), bytes);
}

void RecordStoreTest::unwritableFolderIsSaidOnce()
{
    // A file where the data folder should be: no folder can be made, root or not.
    QTemporaryDir home;
    QFile blocker(home.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = home.filePath("blocked/tarvola");
    QString errors;
    QCOMPARE(keepBy(folder, {"30000", "--twice"}, &errors), 1);
    QCOMPARE(errors, "tarvola: records cannot be kept in " + folder
                         + " (the folder cannot be made); the races go on without them\n");
    QCOMPARE(loadedBy(folder, &errors), QStringLiteral("record none"));
    QCOMPARE(errors, QString());
}

void RecordStoreTest::playerFolderFollowsXdgDataHome()
{
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCOMPARE(playerRecordsFolder(), home.path() + "/tarvola");
    qputenv("XDG_DATA_HOME", before);
}

QTEST_GUILESS_MAIN(RecordStoreTest)
#include "test_recordstore.moc"
