// Each track's tuning on disk: the text a player reads, written as the record's tuning lines
// are, read back the same, and kept under the records' rules (the lock, files set aside,
// links never followed).
#include "standarderror.h"
#include "records/recordstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets the test table hold whole tunings in a QVariant. It has to stay outside the unnamed
// namespace, since the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(CarSettings)

namespace {

// Written out by hand: every line of a track's tuning file, in the record's order, as an
// Apply keeps it (the sliders' whole numbers, the wheels' own radius).
const QByteArray trackTwoText = "tarvola tuning 1\n"
                                "track 2\n"
                                "chassisMass 1500\n"
                                "enginePower 3500\n"
                                "brakePower 200\n"
                                "wheelRadius 0.5\n"
                                "frictionFront 1000\n"
                                "frictionRear 1000\n"
                                "suspensionStiffnessRear 20\n"
                                "suspensionDampingRear 2\n"
                                "suspensionCompressionRear 4\n"
                                "suspensionStiffnessFront 20\n"
                                "suspensionDampingFront 3\n"
                                "suspensionCompressionFront 4\n"
                                "rollInfluence 0\n"
                                "suspensionRestLengthFront 0\n"
                                "suspensionRestLengthRear 0\n"
                                "massPosition 1\n";

// Sets only nine of the sixteen values. The other seven, such as brakePower 200 and wheelRadius
// 0.5, come from the defaults of CarSettings, so a changed default there makes this differ from
// trackTwoText and the text must follow.
CarSettings trackTwoTuning()
{
    CarSettings tuning;
    tuning.chassisMass = 1500;
    tuning.enginePower = 3500;
    tuning.suspensionDampingRear = 2;
    tuning.suspensionCompressionRear = 4;
    tuning.suspensionDampingFront = 3;
    tuning.suspensionCompressionFront = 4;
    tuning.rollInfluence = 0;
    tuning.suspensionRestLengthFront = 0;
    tuning.suspensionRestLengthRear = 0;
    return tuning;
}

// Compares the bytes, which is stricter than comparing numbers: 0 and -0 differ here. It works
// only while CarSettings holds plain values with no padding between them; a string or a pointer
// among them would need another comparison.
bool sameTuning(const CarSettings &a, const CarSettings &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A file that cannot be opened gives the same empty bytes as an empty one, so compare the result
// with a text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The file is closed on return, which flushes the bytes before
// the caller lets the store read them.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system entries count too, so a forgotten temporary file, a pipe or a dangling link
// would show up. The sorting by name lets the result be compared with a fixed list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Another game in the middle of writing its files: it holds records.lock as every game does,
// with a kernel lock of its own open file.
struct LockHolder
{
    explicit LockHolder(const QString &folder) : path(QFile::encodeName(folder + "/records.lock"))
    {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A flock lock belongs to the open file, not to the process, so the store's own opening of
        // the same file is refused although both are in this test. LOCK_NB returns at once if the
        // lock is taken, and held then stays false.
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    // The name goes first, while the lock is still held; closing the descriptor then lets the lock
    // go.
    ~LockHolder()
    {
        ::unlink(path.constData());
        if (fd >= 0)
            ::close(fd);
    }
    // In the file system's encoding, since it goes to open and unlink directly and not through Qt.
    const QByteArray path;
    int fd = -1;
    bool held = false;
};

} // namespace

// Works from the text outwards: first tuningText and parseTuningText alone, then RecordStore,
// which keeps that text in a folder. Every store test makes its own temporary folder, so the tests
// need no order among them.
class TuningStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void tuningTextIsTheRecordsTuningLines();
    void tuningTextReadsBack_data();
    void tuningTextReadsBack();
    void damagedTuningTexts_data();
    void damagedTuningTexts();
    void keptTuningIsTheTracksAlone();
    void damagedFileIsSetAsideAndSaidOnce_data();
    void damagedFileIsSetAsideAndSaidOnce();
    void anotherGamesLockKeepsTheFileAsItIs();
    void notAFileIsNeverFollowed_data();
    void notAFileIsNeverFollowed();
};

void TuningStoreTest::tuningTextIsTheRecordsTuningLines()
{
    QCOMPARE(tuningText(2, trackTwoTuning()), trackTwoText);
    // The record of a lap driven with the same tuning ends in the same sixteen lines.
    LapRecord record;
    record.track = 2;
    record.lapMs = 28933;
    record.date = QDateTime(QDate(2026, 12, 18), QTime(20, 51, 24), Qt::UTC);
    record.tuning = trackTwoTuning();
    // Dropping the first line and the track leaves the sixteen values and one empty piece, which
    // split gives for what follows the last line feed.
    const QList<QByteArray> tuningLines = trackTwoText.split('\n').mid(2);
    const QList<QByteArray> recordLines = recordText(record).split('\n');
    // Takes as many pieces from the record's end, seventeen with the empty one, so the record must
    // also end in exactly one line feed.
    QCOMPARE(recordLines.mid(recordLines.size() - tuningLines.size()), tuningLines);
}

void TuningStoreTest::tuningTextReadsBack_data()
{
    QTest::addColumn<CarSettings>("tuning");
    QTest::addColumn<int>("track");
    CarSettings maxima;
    maxima.chassisMass = 5000;
    maxima.enginePower = 5000;
    maxima.suspensionDampingFront = 10;
    CarSettings awkward;  // values no slider gives, of every size a float holds
    // Needs nine significant digits to come back as the same float; with the usual six it would
    // read 123457. The tiny 1e-7 would be lost with a few fixed decimals, and the negative
    // brakePower shows that reading back does not hold values to the sliders' ranges.
    awkward.chassisMass = 123456.789f;
    awkward.brakePower = -3.5f;
    awkward.wheelRadius = 1e-7f;
    awkward.rollInfluence = 1.0f / 3.0f;
    awkward.massPosition = 3.0e38f;
    QTest::newRow("defaults") << CarSettings() << 1;
    QTest::newRow("sliders at their ends") << maxima << 2;
    QTest::newRow("values no slider gives") << awkward << 3;
    QTest::newRow("a track of two digits") << trackTwoTuning() << 12;
}

void TuningStoreTest::tuningTextReadsBack()
{
    QFETCH(CarSettings, tuning);
    QFETCH(int, track);
    const QByteArray text = tuningText(track, tuning);
    QString error;
    const std::optional<CarSettings> back = parseTuningText(text, track, &error);
    QVERIFY2(back, qPrintable(error));
    // Compared to the last bit: a value that came back merely close would drift a little with each
    // reading and writing.
    QVERIFY(sameTuning(*back, tuning));

    // What a player's editor may make of it reads the same: comments, blank lines, a
    // Windows editor's line ends, the lines in another order, spaces around them.
    QList<QByteArray> lines = text.split('\n');
    // Taken out before the shuffle, because the line with the version must stay the first; a text
    // without it there is refused.
    const QByteArray first = lines.takeFirst();
    // Puts the track line after all the values, so the reader cannot count on knowing the track
    // before it reads them.
    std::reverse(lines.begin(), lines.end());
    const QByteArray edited = first + "\r\n# my setup for the hills\r\n\r\n  " + lines.join("  \r\n") + "\r\n";
    const std::optional<CarSettings> editedBack = parseTuningText(edited, track, &error);
    QVERIFY2(editedBack, qPrintable(error));
    QVERIFY(sameTuning(*editedBack, tuning));
}

void TuningStoreTest::damagedTuningTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // Works on its own copy, so the rows do not affect each other. If the bytes to replace were
    // not found, the text would stay whole and parse, and the row would fail rather than pass
    // unnoticed.
    const auto replaced = [](const QByteArray &from, const QByteArray &to) {
        QByteArray text = trackTwoText;
        return text.replace(from, to);
    };
    QTest::newRow("empty") << QByteArray() << "first line";
    QTest::newRow("a later version") << replaced("tuning 1", "tuning 2") << "first line";
    QTest::newRow("a record") << replaced("tarvola tuning 1", "tarvola lap record 2") << "first line";
    QTest::newRow("no first line") << trackTwoText.mid(trackTwoText.indexOf('\n') + 1) << "first line";
    // The length is given because the bytes include NULs, at which a plain literal would end. The
    // literal is in two parts because E is a hex digit and would otherwise be read as part of the
    // \x escape.
    QTest::newRow("bytes of no text") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0", 9) << "first line";
    QTest::newRow("another track") << replaced("track 2", "track 3") << "names another track";
    QTest::newRow("no track") << replaced("track 2\n", "") << "gives no track";
    QTest::newRow("a value left out") << replaced("massPosition 1\n", "") << "gives no massPosition";
    QTest::newRow("a value twice") << trackTwoText + "enginePower 4000\n" << "enginePower a second time";
    QTest::newRow("a key of no tuning") << trackTwoText + "turbo 1\n" << "line 19 is not part of a tuning";
    QTest::newRow("a record's time") << trackTwoText + "time 28.933\n" << "not part of a tuning";
    QTest::newRow("a word") << replaced("enginePower 3500", "enginePower fast") << "line 4 is not a number";
    QTest::newRow("no value") << replaced("enginePower 3500", "enginePower") << "not a number";
    QTest::newRow("not a number") << replaced("enginePower 3500", "enginePower nan") << "not a number";
    QTest::newRow("infinite") << replaced("enginePower 3500", "enginePower inf") << "not a number";
    // Fits a double but not a float, whose largest value is about 3.4e38; the range has to be
    // checked for the type that is stored.
    QTest::newRow("past a float") << replaced("enginePower 3500", "enginePower 1e39") << "not a number";
    QTest::newRow("two numbers") << replaced("enginePower 3500", "enginePower 3500 4000") << "not a number";
}

void TuningStoreTest::damagedTuningTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QString error;
    // Every row is read as track 2, and the reason need only be a part of the message, so its
    // wording around that part may change.
    QVERIFY(!parseTuningText(text, 2, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Written whole where the record's files are, nothing beside it, read back for its own track
// only; a later Apply replaces it.
void TuningStoreTest::keptTuningIsTheTracksAlone()
{
    QTemporaryDir home;
    // None of these three levels exists: loading from there must simply find nothing, and the
    // first write must make them all.
    const QString folder = home.path() + "/not/made/yet";
    RecordStore store(folder);
    QCOMPARE(store.tuningPath(2), folder + "/track2.tuning");
    QVERIFY(!store.loadTuning(2));
    // The last argument is how long to wait for the lock; 0 is enough here since nobody holds it.
    QCOMPARE(store.keepTuning(2, trackTwoTuning(), 0), RecordStore::Outcome::written);
    QCOMPARE(contents(folder + "/track2.tuning"), trackTwoText);
    // The tuning must be the only entry: neither records.lock nor a temporary file may stay behind
    // after a write.
    QCOMPARE(entries(folder), QStringList{"track2.tuning"});
    const std::optional<CarSettings> back = store.loadTuning(2);
    QVERIFY(back);
    QVERIFY(sameTuning(*back, trackTwoTuning()));
    QVERIFY(!store.loadTuning(1));
    // A store on the folder above finds nothing, so a store looks only directly in its own folder.
    QVERIFY(!RecordStore(home.path()).loadTuning(2));

    CarSettings later;
    later.brakePower = 400;
    QCOMPARE(store.keepTuning(2, later, 0), RecordStore::Outcome::written);
    QVERIFY(contents(folder + "/track2.tuning").contains("\nbrakePower 400\n"));
    QVERIFY(sameTuning(*store.loadTuning(2), later));
    QCOMPARE(entries(folder), QStringList{"track2.tuning"});
}

void TuningStoreTest::damagedFileIsSetAsideAndSaidOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QByteArray otherTrack = trackTwoText;
    otherTrack.replace("track 2", "track 1");
    // The first 59 bytes are four whole lines, 17 + 8 + 17 + 17, so the cut falls just after
    // enginePower and brakePower is the first value missing.
    QTest::newRow("half written") << trackTwoText.left(59) << "it gives no brakePower";
    // The extra bytes form one long comment line, which the parser would skip. Only a limit on the
    // size can refuse this file.
    QTest::newRow("larger than a tuning") << trackTwoText + QByteArray(70000, '#') << "larger than a tuning";
    QTest::newRow("another track's") << otherTrack << "names another track";
}

void TuningStoreTest::damagedFileIsSetAsideAndSaidOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.path() + "/track2.tuning";
    QVERIFY(writeFile(path, text));
    RecordStore store(folder.path());
    // Has to exist before the first load, or the message would go past it.
    StandardErrorCapture standardError;
    // The first load reports the file and moves it aside; the second finds no file under the name
    // and has nothing to say. That is why the message is counted below and must come exactly once.
    QVERIFY(!store.loadTuning(2));
    QVERIFY(!store.loadTuning(2));
    QCOMPARE(entries(folder.path()), QStringList{"track2.tuning.damaged"});
    QCOMPARE(contents(path + ".damaged"), text);
    const QString said = QString::fromLocal8Bit(standardError.text());
    QCOMPARE(said.count(QStringLiteral("cannot be read")), 1);
    QVERIFY2(said.contains(reason) && said.contains(path + ".damaged"), qPrintable(said));

    // The next Apply writes its own file and leaves the damaged one as it is.
    QCOMPARE(store.keepTuning(2, trackTwoTuning(), 0), RecordStore::Outcome::written);
    QCOMPARE(contents(path), trackTwoText);
    QCOMPARE(contents(path + ".damaged"), text);
}

// While another game writes, a damaged file is only read and said, not moved under it, and a
// tuning waits no longer than it is told to, writing nothing.
void TuningStoreTest::anotherGamesLockKeepsTheFileAsItIs()
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/track1.tuning";
    // The right first line and track but no values, so it counts as damaged.
    QVERIFY(writeFile(path, "tarvola tuning 1\ntrack 1\n"));
    RecordStore store(folder.path());
    StandardErrorCapture standardError;
    {
        // The lock lasts to the end of this block; the write after it needs the lock free.
        LockHolder otherGame(folder.path());
        QVERIFY(otherGame.held);
        QVERIFY(!store.loadTuning(1));
        QCOMPARE(contents(path), QByteArray("tarvola tuning 1\ntrack 1\n"));
        // Waits up to 100 and gives up, while the next call, with 0, does not wait. That one is
        // for track 3, which has no file, and the list of entries then shows that none was made.
        QCOMPARE(store.keepTuning(1, trackTwoTuning(), 100), RecordStore::Outcome::lockBusy);
        QCOMPARE(store.keepTuning(3, trackTwoTuning(), 0), RecordStore::Outcome::lockBusy);
        // The extra parentheses keep the comma within the braces from splitting the macro's
        // arguments.
        QCOMPARE(entries(folder.path()), (QStringList{"records.lock", "track1.tuning"}));
        QVERIFY(standardError.text().contains("holds the records in " + QFile::encodeName(folder.path())
                                              + "; this tuning is not kept"));
    }
    // With the lock free, the same write first moves the damaged file aside and then writes its
    // own, so both stand in the folder afterwards.
    QCOMPARE(store.keepTuning(1, CarSettings(), 0), RecordStore::Outcome::written);
    QCOMPARE(entries(folder.path()), (QStringList{"track1.tuning", "track1.tuning.damaged"}));
    QVERIFY(sameTuning(*store.loadTuning(1), CarSettings()));
}

void TuningStoreTest::notAFileIsNeverFollowed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a tuning") << "link";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
}

// What stands under the tuning's name is passed over when reading (a pipe without waiting on
// it) and moved aside, itself, before a write: a link's file is never read nor replaced.
void TuningStoreTest::notAFileIsNeverFollowed()
{
    QFETCH(QString, kind);
    // Two folders, so that the link leads out of the store's own folder and its target cannot be
    // mistaken for one of the store's files.
    QTemporaryDir folder, elsewhere;
    const QString path = folder.path() + "/track2.tuning";
    const QString target = elsewhere.path() + "/tuning";
    // A perfectly good tuning for track 2: if the store followed the link, loading would succeed
    // and the test would fail.
    QVERIFY(writeFile(target, trackTwoText));
    if (kind == "link")
        QVERIFY(QFile::link(target, path));
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    RecordStore store(folder.path());
    StandardErrorCapture standardError;
    QVERIFY(!store.loadTuning(2));
    // The message must name the path and what kind of thing stands there, not call it a damaged
    // tuning.
    QVERIFY(standardError.text().contains(QFile::encodeName(path) + " is a "));

    CarSettings tuning;
    tuning.enginePower = 4200;
    QCOMPARE(store.keepTuning(2, tuning, 0), RecordStore::Outcome::written);
    QVERIFY(contents(path).contains("\nenginePower 4200\n"));
    // Writing through the link would have changed this file, so its unchanged text shows that the
    // link itself was moved.
    QCOMPARE(contents(target), trackTwoText);
    struct stat aside;
    // lstat looks at the link itself. Plain stat would follow it to the target, a regular file,
    // and the check below would fail for the link.
    QCOMPARE(::lstat(QFile::encodeName(path + ".damaged").constData(), &aside), 0);
    QVERIFY(!S_ISREG(aside.st_mode));
}

// Runs under a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TuningStoreTest)
#include "test_tuningstore.moc"
