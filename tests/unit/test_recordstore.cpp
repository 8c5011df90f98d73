// The tracks' records on disk: the text a player reads, and records that survive what a
// machine does to files: a game killed in the middle of writing one, a full disk, two games
// finishing laps at the same moment, a damaged file and a data folder that cannot be written.
// The faults happen to real processes (record_writer, the store of a second game).
#include "records/recordstore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

// A data folder holding a record of 30.000 s on track 1 with its ghost of 120 steps, and
// the two files' bytes as they were written.
struct FolderWithRecord
{
    FolderWithRecord() : folder(home.filePath("tarvola")), store(folder)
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

} // namespace

class RecordStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void recordTextIsPlainAndReadsBack();
    void damagedRecordTexts_data();
    void damagedRecordTexts();
    void onlyAFasterLapReplacesTheRecord();
    void killedBetweenWriteAndRenameLeavesTheOldRecord();
    void fullDiskLeavesTheOldRecord();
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
    QVERIFY2(text.startsWith("tarvola lap record 1\ntrack 2\ntime 28.933\ndate 2026-12-18T20:51:24Z\n"
                             "chassisMass 900\nenginePower 2500\n"),
             text.constData());
    QVERIFY(text.contains("\nrollInfluence 0.25\n"));
    QCOMPARE(text.count('\n'), 20);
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
    // Comments and blank lines a player adds are read past.
    QVERIFY(parseRecordText(text + "\n# my best\n", 2, nullptr));
}

void RecordStoreTest::damagedRecordTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray good = recordText(sampleRecord(1, 28933));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\x00\xff\x13garbage", 10);
    QTest::newRow("another version") << QByteArray(good).replace("record 1\n", "record 2\n");
    QTest::newRow("another track") << QByteArray(good).replace("track 1\n", "track 3\n");
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    QTest::newRow("time without milliseconds") << QByteArray(good).replace("28.933", "28.9");
    QTest::newRow("negative time") << QByteArray(good).replace("28.933", "-28.933");
    QTest::newRow("no time") << QByteArray(good).replace("time 28.933\n", "");
    QTest::newRow("zero time") << QByteArray(good).replace("28.933", "0.000");
    QTest::newRow("two times") << QByteArray(good).replace("time 28.933\n", "time 28.933\ntime 20.000\n");
    QTest::newRow("bad date") << QByteArray(good).replace("2026-12-18", "2026-13-45");
    QTest::newRow("tuning not a number") << QByteArray(good).replace("enginePower 2500", "enginePower fast");
    QTest::newRow("tuning infinite") << QByteArray(good).replace("enginePower 2500", "enginePower inf");
    QTest::newRow("unknown line") << good + "turbo 1\n";
}

void RecordStoreTest::damagedRecordTexts()
{
    QFETCH(QByteArray, text);
    QString error;
    QVERIFY(!parseRecordText(text, 1, &error));
    QVERIFY(!error.isEmpty());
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

void RecordStoreTest::fullDiskLeavesTheOldRecord()
{
    FolderWithRecord kept;
    QVERIFY(kept.written);
    const QString &folder = kept.folder;

    // No file may grow past 2 KB: the ghost of 2000 steps cannot be written whole.
    QString errors;
    QCOMPARE(keepBy(folder, {"25000", "--ghost-steps", "2000", "--file-size-limit", "2048"}, &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("records cannot be kept in ")), qPrintable(errors));
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY(kept.unchanged());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"track1.ghost", "track1.record"}));
    QCOMPARE(loadedBy(folder), QStringLiteral("record 30000 ghost 120"));
}

void RecordStoreTest::twoGamesFinishingAtOnceKeepTheFaster_data()
{
    // How long each game lingers between reading the record and renaming its own into place:
    // without the lock, the game that renames last would win whatever its time.
    QTest::addColumn<int>("fasterWaits");
    QTest::addColumn<int>("slowerWaits");
    QTest::newRow("the slower renames last") << 0 << 400;
    QTest::newRow("the faster renames last") << 400 << 0;
    QTest::newRow("both linger") << 200 << 200;
}

void RecordStoreTest::twoGamesFinishingAtOnceKeepTheFaster()
{
    QFETCH(int, fasterWaits);
    QFETCH(int, slowerWaits);
    QTemporaryDir home;
    const QString folder = home.filePath("tarvola");
    QCOMPARE(keepBy(folder, {"40000"}), 0);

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
