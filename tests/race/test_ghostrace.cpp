// The record lap raced again as a ghost. A lap driven by the autopilot becomes the track's
// record; the next race on the track, its truck left standing
// at the start, draws the ghost. Every frame checked is drawn once with the ghost and once
// with it hidden by "g": the pixels that differ are the ghost, and they must lie where the
// record's truck (body and wheels) was drawn at the same moment of its lap, within a few
// pixels, at 60 Hz and at 144 Hz. Then the race around the records: no lap, no file; a
// damaged file, a folder that cannot be made and --no-records.
#include "autopilot.h"
#include "modelprojection.h"

#include "records/recordstore.h"
#include "overlay/racetexts.h"
#include "overlay/splittexts.h"
#include "gfx/objloader.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// The camera of the frame just drawn, from the pose it drew.
QMatrix4x4 cameraOf(const Race &race)
{
    const RacePose &shown = GameViewProbe::shownPose(race.view);
    return chaseCameraMatrix(race.view->size(), shown.orientation, shown.camera);
}

// The truck as the frame draws it: the body 0.8 above the chassis at 0.65 of its size, and
// the wheels, painted into a mask of the picture.
void paintTruck(QImage &mask, const QMatrix4x4 &camera, const btTransform &chassis, const btTransform wheels[4])
{
    static const std::vector<btVector3> body = modelTriangles(QStringLiteral(":/textures/truck.obj"), 0.65f);
    static const std::vector<btVector3> wheel = modelTriangles(QStringLiteral(":/textures/rengas.obj"), 1.0f);
    btTransform raised = chassis;
    raised.getOrigin() += btVector3(0, 0.8f, 0);
    paintModel(mask, camera, raised, body);
    for (int i = 0; i < 4; ++i)
        paintModel(mask, camera, wheels[i], wheel);
}

bool set(const QImage &mask, int x, int y)
{
    return mask.rect().contains(x, y) && qGray(mask.pixel(x, y)) != 0;
}

// The texts change on their own from frame to frame, and the map's translucent box may be
// blended differently each time: the picture between them is compared.
bool inPicture(const QImage &image, int x, int y)
{
    return y > 40 && y < image.height() - 60 && !trackMapBox(image.size()).adjusted(-2, -2, 2, 2).contains(x, y);
}

struct Comparison
{
    int seen = 0;        // pixels of the ghost on screen
    int expected = 0;    // pixels of the record's truck, where the player's does not hide it
    int covered = 0;     // of them, seen
    int astray = 0;      // seen more than two pixels from the record's truck
    QPointF seenCentre, expectedCentre;
    double offset() const { return QLineF(seenCentre, expectedCentre).length(); }
    QString text() const
    {
        return QString("%1 ghost pixels, %2 expected, %3 covered, %4 astray, centres %5 px apart")
            .arg(seen).arg(expected).arg(covered).arg(astray).arg(offset(), 0, 'f', 2);
    }
};

Comparison compare(const QImage &with, const QImage &without, const QImage &expected, const QImage &hidden)
{
    Comparison result;
    QPointF seenSum, expectedSum;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (!inPicture(with, x, y) || set(hidden, x, y))
                continue;
            const bool seen = with.pixel(x, y) != without.pixel(x, y);
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = set(expected, x + dx, y + dy);
            if (seen) {
                ++result.seen;
                seenSum += QPointF(x, y);
                result.astray += !near;
            }
            if (set(expected, x, y)) {
                ++result.expected;
                expectedSum += QPointF(x, y);
                result.covered += seen;
            }
        }
    }
    if (result.seen)
        result.seenCentre = seenSum / result.seen;
    if (result.expected)
        result.expectedCentre = expectedSum / result.expected;
    return result;
}

// Everything written on standard error while it lives.
struct StandardError
{
    StandardError()
    {
        std::fflush(stderr);
        saved = dup(2);
        file = std::tmpfile();
        dup2(fileno(file), 2);
    }
    QString text()
    {
        std::fflush(stderr);
        std::fflush(file);
        QFile read;
        read.open(fileno(file), QIODevice::ReadOnly);
        read.seek(0);
        return QString::fromLocal8Bit(read.readAll());
    }
    ~StandardError()
    {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
    }
    int saved = -1;
    FILE *file = nullptr;
};

// The data folder for the races of one test.
struct DataHome
{
    explicit DataHome(const QString &path) : before(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", path.toLocal8Bit());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", before); }
    QByteArray before;
};

// A lap completed where the truck stands, as the gates see a truck that has come round.
void completeLap(Race &race)
{
    GameViewProbe::passGates(race.view);
    GameViewProbe::runGates(race.view);
}

} // namespace

class GhostRaceTest : public QObject
{
    Q_OBJECT

private slots:
    void ghostDrivesTheRecordLap_data();
    void ghostDrivesTheRecordLap();
    void splitAgainstTheRecordAtAGate();
    void noLapNoFile();
    void damagedRecordGivesARaceWithoutOne();
    void unwritableFolderIsSaidOnceAndTheRaceGoesOn();
    void noRecordsReadsAndWritesNothing();
};

void GhostRaceTest::ghostDrivesTheRecordLap_data()
{
    addTracks();
}

void GhostRaceTest::ghostDrivesTheRecordLap()
{
    QFETCH(int, track);
    QTemporaryDir home;
    DataHome dataHome(home.path());
    QTemporaryDir scratch;
    const QString sensor = scratch.filePath("coord");
    writeSensorLine(sensor, "0 -980 0\n");

    // The record: the first lap, ticked 60 times a second without frames (the lap's steps do
    // not hang on them), with the truck's place after every step of the world (path[0] where
    // it stood at the start).
    std::vector<RacePose> path;
    int recordMs = 0;
    {
        Race race(track, appliedDefaults(), sensor);
        QVERIFY(race.start());
        Autopilot pilot(race, track, sensor);
        const qint64 go = race.now;
        path.push_back(GameViewProbe::currentPose(race.view));
        for (long tick = 1; tick < 150 * 60 && !GameViewProbe::recordMs(race.view); ++tick) {
            pilot.decide();
            race.now = go + (tick * 1000000000LL + 59) / 60;
            GameViewProbe::tick(race.view);
            path.push_back(GameViewProbe::currentPose(race.view));
        }
        QVERIFY2(GameViewProbe::recordMs(race.view), qPrintable(pilot.figures()));
        recordMs = *GameViewProbe::recordMs(race.view);
        QCOMPARE(GameViewProbe::bestLapMs(race.view), std::optional<int>(recordMs));
    }
    const QString folder = home.filePath("tarvola");
    QVERIFY(QFile::exists(QString("%1/track%2.record").arg(folder).arg(track)));
    const qint64 ghostBytes = QFileInfo(QString("%1/track%2.ghost").arg(folder).arg(track)).size();
    qInfo("Track %d: a record lap of %.3f s, its ghost %lld bytes (%.0f KB a minute)", track, recordMs / 1000.0,
          ghostBytes, ghostBytes / 1024.0 / (recordMs / 60000.0));

    for (long displayHz : {60L, 144L}) {
        Race race(track, appliedDefaults(), sensor);
        race.view->useRefreshRate(double(displayHz));
        QVERIFY(race.start());
        QVERIFY(QTest::qWaitFor([&] { return GameViewProbe::recordsRead(race.view); }));
        // The lap's times from go, where the record's lap began too.
        const qint64 go = race.now;
        long ticks = 0;
        const auto tickTo = [&](double seconds) {
            while (ticks < std::lround(seconds * displayHz)) {
                ++ticks;
                race.now = go + (ticks * 1000000000LL + displayHz - 1) / displayHz;
                GameViewProbe::tick(race.view);
            }
        };
        // A frame with the ghost and one without, at the same moment, each one the view has
        // really painted: a window the display has not yet shown again after the last race's
        // went paints nothing, and its buffer still reads back the frame before.
        const auto frames = [&](QImage &with, QImage &without) {
            with = paintedFrame(race.view);
            race.press(Qt::Key_G, "g");
            race.release(Qt::Key_G, "g");
            without = paintedFrame(race.view);
            race.press(Qt::Key_G, "g");
            race.release(Qt::Key_G, "g");
            QVERIFY(with.size() == QSize(800, 480) && without.size() == with.size());
        };
        tickTo(0.5);
        QVERIFY(GameViewProbe::racesAGhost(race.view));
        QCOMPARE(GameViewProbe::recordMs(race.view), std::optional<int>(recordMs));

        // The ghost pulls away from the standing truck: frames from 1.2 s to 2.8 s of the lap.
        // The record's truck at that moment is drawn as the player's is, blended from the
        // step before to the last step by how far the clock has gone towards the next.
        double worst = 0;
        for (double at = 1.2; at < 2.85; at += 0.1) {
            tickTo(at);
            const qint64 owed = (race.now - go) * 60;
            const size_t step = size_t(owed / 1000000000);
            const btScalar fraction = btScalar(double(owed % 1000000000) / 1e9);
            QVERIFY(step < path.size());
            const RacePose &before = path[step > 0 ? step - 1 : 0];
            const RacePose &last = path[step];
            const btTransform chassis = blendTransform(before.chassis, last.chassis, fraction);
            btTransform wheels[4];
            for (int i = 0; i < 4; ++i)
                wheels[i] = blendTransform(before.wheels[i], last.wheels[i], fraction);
            QImage with, without;
            frames(with, without);
            const QMatrix4x4 camera = cameraOf(race);
            QImage expected(with.size(), QImage::Format_Grayscale8);
            expected.fill(0);
            paintTruck(expected, camera, chassis, wheels);
            // Where the player's own truck stands in front of the ghost, the ghost is hidden.
            QImage hidden(with.size(), QImage::Format_Grayscale8);
            hidden.fill(0);
            const RacePose &shown = GameViewProbe::shownPose(race.view);
            paintTruck(hidden, camera, shown.chassis, shown.wheels.data());
            const Comparison c = compare(with, without, expected, hidden);
            const btVector3 ghostAt = chassis.getOrigin(), truckAt = shown.chassis.getOrigin();
            const QString figures = QString("Track %1, %2 Hz, %3 s into the lap (%4 of a step on): %5; the ghost "
                                            "at (%6, %7, %8), the player's truck at (%9, %10, %11)")
                                        .arg(track).arg(displayHz).arg((race.now - go) / 1e9, 0, 'f', 4)
                                        .arg(double(fraction), 0, 'f', 2).arg(c.text())
                                        .arg(double(ghostAt.x()), 0, 'f', 2).arg(double(ghostAt.y()), 0, 'f', 2)
                                        .arg(double(ghostAt.z()), 0, 'f', 2).arg(double(truckAt.x()), 0, 'f', 2)
                                        .arg(double(truckAt.y()), 0, 'f', 2).arg(double(truckAt.z()), 0, 'f', 2);
            QVERIFY2(c.expected > 150, qPrintable(figures));
            QVERIFY2(double(c.covered) / c.expected > 0.9, qPrintable(figures));
            QVERIFY2(c.astray <= c.seen / 50, qPrintable(figures));
            // One step early or late puts the centre more than 3 pixels off.
            QVERIFY2(c.offset() < 2.0, qPrintable(figures));
            worst = std::max(worst, c.offset());
        }
        qInfo("Track %d at %ld Hz: the ghost's centre at most %.2f px from the record truck's", track, displayHz,
              worst);

        if (displayHz != 60)
            continue;
        // Its lap over, the ghost is gone until the player's next lap starts at the gate.
        tickTo(recordMs / 1000.0 + 0.5);
        QImage with, without;
        frames(with, without);
        QCOMPARE(compare(with, without, QImage(), QImage()).seen, 0);
        completeLap(race);
        tickTo(recordMs / 1000.0 + 2.5);
        frames(with, without);
        QVERIFY(compare(with, without, QImage(), QImage()).seen > 150);
        // A slower lap leaves the record as it was.
        QCOMPARE(GameViewProbe::recordMs(race.view), std::optional<int>(recordMs));
    }
}

// A record lap kept with its time at each gate, read back from its file; the next lap, held
// up 5 s on the race's clock before its first gate, shows at that gate its time there less
// the record's, in red with a plus, for 3 s. The first lap, with no record yet, shows none.
void GhostRaceTest::splitAgainstTheRecordAtAGate()
{
    const int track = 1;
    QTemporaryDir home;
    DataHome dataHome(home.path());
    QTemporaryDir scratch;
    const QString sensor = scratch.filePath("coord");
    writeSensorLine(sensor, "0 -980 0\n");
    Race race(track, appliedDefaults(), sensor);
    QVERIFY(race.start());
    QVERIFY(QTest::qWaitFor([&] { return GameViewProbe::recordsRead(race.view); }));
    Autopilot pilot(race, track, sensor);
    bool splitBeforeRecord = false;
    pilot.beforeTick = [&] { splitBeforeRecord = splitBeforeRecord || GameViewProbe::splitShown(race.view); };
    QVERIFY2(pilot.driveUntil([&] { return GameViewProbe::lapsCompleted(race.view) == 1; }, 150), qPrintable(pilot.figures()));
    QVERIFY(!splitBeforeRecord);

    // The record's gates as its file gives them, one time for each gate of the track.
    const QString recordPath = QString("%1/tarvola/track%2.record").arg(home.path()).arg(track);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(recordPath); }));
    QFile file(recordPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<int> recordGates;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("gates "))
            for (const QByteArray &seconds : line.mid(6).split(' '))
                recordGates << qRound(seconds.toDouble() * 1000);
    QCOMPARE(recordGates.size(), GameViewProbe::lapTimer(race.view).gates.count());

    pilot.beforeTick = nullptr;
    pilot.tick();
    race.wait(5);
    QVERIFY2(pilot.driveUntil([&] { return GameViewProbe::gatesPassed(race.view) == 1; }, 60), qPrintable(pilot.figures()));
    const int atGate = GameViewProbe::lapTimer(race.view).gateMs[0];
    const std::optional<int> split = GameViewProbe::splitShown(race.view);
    QCOMPARE(split, std::optional<int>(atGate - recordGates[0]));
    QVERIFY2(*split > 1000, qPrintable(QString::number(*split)));

    // Red letters where the split stands, none green; gone 3 s after the gate.
    const QImage frame = paintedFrame(race.view);
    const QPointF place = splitTextPlace(480);
    const QRect box(int(place.x()), int(place.y()) - raceTextPixelSize, 100, raceTextPixelSize + 4);
    int red = 0, green = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            green += c.green() > 110 && c.red() < 80 && c.blue() < 80;
        }
    QVERIFY2(red > 20 && green == 0, qPrintable(QString("%1 red, %2 green pixels").arg(red).arg(green)));
    qInfo("the record at the first gate %.3f s, this lap %.3f s: %s", recordGates[0] / 1000.0, atGate / 1000.0,
          qPrintable(splitText(*split)));
    race.run(3.1);
    QVERIFY(!GameViewProbe::splitShown(race.view));
}


void GhostRaceTest::noLapNoFile()
{
    QTemporaryDir home;
    DataHome dataHome(home.path());
    {
        Race race(1);
        QVERIFY(race.start());
        race.run(3);
        race.view->repaint();
        QVERIFY(QTest::qWaitFor([&] { return GameViewProbe::recordsRead(race.view); }));
        QVERIFY(!GameViewProbe::recordMs(race.view));
    }
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A damaged record is said once and kept aside; the race has no record until its first lap,
// which is then kept.
void GhostRaceTest::damagedRecordGivesARaceWithoutOne()
{
    QTemporaryDir home;
    DataHome dataHome(home.path());
    QDir().mkpath(home.filePath("tarvola"));
    const QString path = home.filePath("tarvola/track2.record");
    writeSensorLine(path, "tarvola lap record 1\ntrack 2\ntime banana\n");
    StandardError errors;
    {
        Race race(2);
        QVERIFY(race.start());
        QVERIFY(QTest::qWaitFor([&] { return GameViewProbe::recordsRead(race.view); }));
        race.run(1);
        QVERIFY(!GameViewProbe::recordMs(race.view));
        race.wait(40);
        race.run(0.1);
        completeLap(race);
        QVERIFY(GameViewProbe::recordMs(race.view));
        race.run(0.5);
        race.view->repaint();
    }
    const QString said = errors.text();
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.startsWith("tarvola: " + path + " cannot be read (line 3 is not a lap time); it is kept as "
                             + path + ".damaged"),
             qPrintable(said));
    QVERIFY(QFile::exists(path + ".damaged"));
    RecordStore store(home.filePath("tarvola"));
    const RecordStore::Kept kept = store.load(2);
    QVERIFY(kept.record && kept.ghost);
    QVERIFY(kept.record->lapMs > 40000);
}

void GhostRaceTest::unwritableFolderIsSaidOnceAndTheRaceGoesOn()
{
    QTemporaryDir home;
    QFile blocker(home.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DataHome dataHome(home.filePath("blocked"));
    StandardError errors;
    {
        Race race(3);
        QVERIFY(race.start());
        for (int lap = 0; lap < 3; ++lap) {
            race.wait(30 - lap);
            race.run(0.5);
            completeLap(race);
            race.view->repaint();
        }
        QVERIFY(GameViewProbe::bestLapMs(race.view));
        const btVector3 before = race.position();
        race.press(Qt::Key_W, "w");
        race.run(2);
        race.release(Qt::Key_W, "w");
        QVERIFY(race.position().distance(before) > 1);
    }
    QCOMPARE(errors.text(), "tarvola: records cannot be kept in " + home.filePath("blocked") + "/tarvola"
                                + " (the folder cannot be made); the races go on without them\n");
}

void GhostRaceTest::noRecordsReadsAndWritesNothing()
{
    QTemporaryDir home;
    DataHome dataHome(home.path());
    RecordStore store(home.filePath("tarvola"));
    LapRecord old;
    old.track = 1;
    old.lapMs = 90000;
    old.date = QDateTime::currentDateTimeUtc();
    QVERIFY(store.keepIfFaster(old, nullptr));
    const QStringList files = QDir(home.filePath("tarvola")).entryList(QDir::Files);
    setRecordsKept(false);
    {
        Race race(1);
        QVERIFY(race.start());
        race.wait(20);
        race.run(0.5);
        completeLap(race);
        race.run(0.5);
        race.view->repaint();
        QVERIFY(!GameViewProbe::recordsRead(race.view));
        QVERIFY(!GameViewProbe::recordMs(race.view));
        QVERIFY(GameViewProbe::bestLapMs(race.view));
    }
    setRecordsKept(true);
    QCOMPARE(QDir(home.filePath("tarvola")).entryList(QDir::Files), files);
    QCOMPARE(store.load(1).record->lapMs, 90000);
}

QTEST_MAIN(GhostRaceTest)
#include "test_ghostrace.moc"
