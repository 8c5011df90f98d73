// One race's part in its track's records, without a view: laps driven step by step against
// what the folder holds, the record as the race knows it and announces it, and what the folder
// holds afterwards, read back through the store.
#include "records/racerecords.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int track = 1;
const int shownMs = 4000;
const qint64 msNs = 1000000;

// A step of lap `lap` (-1 for the lap the folder held before the race): every lap's steps
// differ from every other's.
GhostSample sampleOf(int lap, int step)
{
    GhostSample sample;
    sample.origin = {(lap + 2) * 1000 + step, step, -step};
    sample.rotation = {0, 0, 0, 16384};
    sample.spin = {step, 2 * step, 3 * step, 4 * step};
    return sample;
}

int stepsOf(int lap)
{
    return 5 + lap;
}

// The steps of a whole lap, from the one that started it to the one that finished it.
std::vector<GhostSample> lapSamples(int lap)
{
    std::vector<GhostSample> samples;
    for (int step = 0; step <= stepsOf(lap); ++step)
        samples.push_back(sampleOf(lap, step));
    return samples;
}

// Each lap driven with its own engine power, so the kept record shows whose tuning it has.
CarSettings tuningOf(int lap)
{
    CarSettings tuning;
    tuning.enginePower = 2000.0f + float(lap);
    return tuning;
}

qint64 lapEnd(int lap)
{
    return qint64(lap + 1) * 100000 * msNs;
}

} // namespace

class RaceRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setRecordsKept(true); }
    void lapsAgainstTheRecord_data();
    void lapsAgainstTheRecord();
};

void RaceRecordsTest::lapsAgainstTheRecord_data()
{
    QTest::addColumn<int>("heldMs");  // the folder's record before the race, 0 for none
    QTest::addColumn<bool>("kept");   // false: --no-records
    QTest::addColumn<QVector<int>>("laps");
    QTest::addColumn<QVector<bool>>("announced");
    QTest::addColumn<int>("recordMs");  // as the race knows it at the end, 0 for none
    QTest::addColumn<int>("recordLap"); // whose lap the folder holds after it: -1 the one held before

    QTest::newRow("first lap is the record") << 0 << true << QVector<int>{30000} << QVector<bool>{true} << 30000 << 0;
    QTest::newRow("a slower lap leaves it")
        << 0 << true << QVector<int>{30000, 31000} << QVector<bool>{true, false} << 30000 << 0;
    QTest::newRow("an equal lap leaves it")
        << 0 << true << QVector<int>{30000, 30000} << QVector<bool>{true, false} << 30000 << 0;
    QTest::newRow("a faster lap takes it")
        << 0 << true << QVector<int>{30000, 29000} << QVector<bool>{true, true} << 29000 << 1;
    QTest::newRow("slower, then faster, then slower")
        << 0 << true << QVector<int>{30000, 30500, 29999, 31000} << QVector<bool>{true, false, true, false}
        << 29999 << 2;
    QTest::newRow("slower than the folder's record")
        << 28000 << true << QVector<int>{30000} << QVector<bool>{false} << 28000 << -1;
    QTest::newRow("faster than the folder's record")
        << 31000 << true << QVector<int>{30000} << QVector<bool>{true} << 30000 << 0;
    QTest::newRow("--no-records keeps nothing")
        << 0 << false << QVector<int>{30000, 29000} << QVector<bool>{false, false} << 0 << -1;
    QTest::newRow("--no-records reads nothing and leaves the folder")
        << 28000 << false << QVector<int>{27000} << QVector<bool>{false} << 0 << -1;
}

void RaceRecordsTest::lapsAgainstTheRecord()
{
    QFETCH(int, heldMs);
    QFETCH(bool, kept);
    QFETCH(QVector<int>, laps);
    QFETCH(QVector<bool>, announced);
    QFETCH(int, recordMs);
    QFETCH(int, recordLap);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    GhostLap heldGhost{track, heldMs, lapSamples(-1)};
    if (heldMs) {
        LapRecord held;
        held.track = track;
        held.lapMs = heldMs;
        held.date = QDateTime::currentDateTimeUtc();
        held.tuning = tuningOf(-1);
        QVERIFY(RecordStore(folder.path()).keepIfFaster(held, &heldGhost));
    }

    setRecordsKept(kept);
    {
        RaceRecords records(shownMs);
        records.start(track, folder.path());
        QCOMPARE(records.kept(), kept);
        if (kept)
            QVERIFY(QTest::qWaitFor([&] { return records.recordsRead(); }, 10000));
        QVERIFY(!records.recordMs());

        records.startLap(sampleOf(0, 0));
        for (int lap = 0; lap < laps.size(); ++lap) {
            for (int step = 1; step <= stepsOf(lap); ++step)
                records.step(sampleOf(lap, step));
            // The record read at the start is known from the first step on.
            if (lap == 0 && kept && heldMs)
                QCOMPARE(records.recordMs(), std::optional<int>(heldMs));
            records.lapCompleted(laps[lap], lapEnd(lap), tuningOf(lap), sampleOf(lap + 1, 0));
            QCOMPARE(records.newRecordAnnounced(lapEnd(lap) + (shownMs - 1) * msNs), announced[lap]);
            QVERIFY(!records.newRecordAnnounced(lapEnd(lap) + shownMs * msNs));
        }
        QCOMPARE(records.recordMs(), recordMs ? std::optional<int>(recordMs) : std::nullopt);
        // The record's ghost drives beside the next lap.
        QCOMPARE(records.racesAGhost(), recordMs != 0);
    }

    // Gone with the race, its keeper has written everything: what the folder holds now.
    setRecordsKept(true);
    const RecordStore::Kept after = RecordStore(folder.path()).load(track);
    const int folderMs = recordLap >= 0 ? laps[recordLap] : heldMs;
    if (!folderMs) {
        QVERIFY(!after.record);
        QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        return;
    }
    QVERIFY(after.record);
    QCOMPARE(after.record->lapMs, folderMs);
    QCOMPARE(after.record->tuning.enginePower, tuningOf(recordLap).enginePower);
    QVERIFY(after.ghost);
    QCOMPARE(after.ghost->lapMs, folderMs);
    QVERIFY(after.ghost->samples == lapSamples(recordLap));
}

QTEST_GUILESS_MAIN(RaceRecordsTest)
#include "test_racerecords.moc"
