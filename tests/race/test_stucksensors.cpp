// Sensors and files that do not answer: a named pipe in the place of the handset's sensor
// file, of each file of an Industrial I/O accelerometer and of the game controllers' mapping
// file, and a sensor that takes half a second for each reading. The race must go on drawing
// on its real timers, answer Escape, and leave no reader's thread behind.
#include "gamewindow.h"
#include "sanitizerbuild.h"

#include "device/tiltreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The frames the view draws, by the wall clock.
struct FrameLog : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++frames;
            if (duringRead && *duringRead)
                ++framesDuringRead;
        }
        return false;
    }
    int frames = 0;
    int framesDuringRead = 0;
    const std::atomic<bool> *duringRead = nullptr;
};

// Should the game ever open a pipe and wait for a writer again, this writer comes after
// `after` and keeps coming, so that the test fails on what it then sees instead of hanging.
struct PipeRescue
{
    PipeRescue(const QStringList &pipes, std::chrono::seconds after)
        : thread([this, pipes, after] {
              const auto until = std::chrono::steady_clock::now() + after;
              while (!stop && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!stop) {
                  for (const QString &pipe : pipes) {
                      const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) {
                          came = true;
                          ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~PipeRescue()
    {
        stop = true;
        thread.join();
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> came{false};
    std::thread thread;
};

struct DevicesFolder
{
    explicit DevicesFolder(const QString &folder) : previous(qgetenv("TARVOLA_IIO_DEVICES"))
    {
        qputenv("TARVOLA_IIO_DEVICES", folder.toLocal8Bit());
    }
    ~DevicesFolder() { qputenv("TARVOLA_IIO_DEVICES", previous); }
    QByteArray previous;
};

struct MappingFile
{
    explicit MappingFile(const QString &path)
    {
        if (!path.isEmpty())
            qputenv("SDL_GAMECONTROLLERCONFIG_FILE", QFile::encodeName(path));
    }
    ~MappingFile() { qunsetenv("SDL_GAMECONTROLLERCONFIG_FILE"); }
};

} // namespace

class StuckSensorsTest : public QObject
{
    Q_OBJECT

private slots:
    void raceGoesOnPastAPipe_data();
    void raceGoesOnPastAPipe();
    void raceGoesOnPastASlowSensor();
    void readersEndWithTheirRaces();
};

void StuckSensorsTest::raceGoesOnPastAPipe_data()
{
    QTest::addColumn<QString>("pipe");  // the file made a named pipe
    QTest::newRow("the handset's sensor file") << "coord";
    QTest::newRow("in_accel_x_raw") << "iio:device0/in_accel_x_raw";
    QTest::newRow("name") << "iio:device0/name";
    QTest::newRow("in_accel_scale") << "iio:device0/in_accel_scale";
    QTest::newRow("mount matrix") << "iio:device0/in_accel_mount_matrix";
    QTest::newRow("the controllers' mapping file") << "gamecontrollerdb.txt";
}

// Nothing ever writes into the pipe. The race starts, draws on, is closed by Escape, and
// all of it before the rescuing writer would have come.
void StuckSensorsTest::raceGoesOnPastAPipe()
{
    QFETCH(QString, pipe);
    QTemporaryDir scratch;
    const QString devices = scratch.filePath("devices");
    QVERIFY(QDir().mkpath(devices + "/iio:device0"));
    writeFile(devices + "/iio:device0/name", "test-accel\n");
    writeFile(devices + "/iio:device0/in_accel_x_raw", "0\n");
    writeFile(devices + "/iio:device0/in_accel_y_raw", "-1000\n");
    writeFile(devices + "/iio:device0/in_accel_scale", "0.00980665\n");
    writeFile(devices + "/iio:device0/in_accel_mount_matrix", "1, 0, 0; 0, 1, 0; 0, 0, 1\n");
    const QString handset = scratch.filePath("coord");
    const bool handsetPipe = pipe == "coord";
    const bool mappingPipe = pipe.endsWith(".txt");
    const QString pipePath = handsetPipe || mappingPipe ? scratch.filePath(pipe) : devices + "/" + pipe;
    QFile::remove(pipePath);
    QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);

    DevicesFolder folder(devices);
    MappingFile mapping(mappingPipe ? pipePath : QString());
    PipeRescue rescue({pipePath}, std::chrono::seconds(20));
    const int readersBefore = TiltReader::running();
    {
        GameWindow game;
        FrameLog log;
        game.view->installEventFilter(&log);
        game.view->useAccelerometerFile(handsetPipe ? pipePath : handset);
        QVERIFY(game.waitUntilRunning());
        QVERIFY(QTest::qWaitFor([&] { return log.frames >= 30; }, 15000));
        QVERIFY2(!rescue.came, "the race waited for the pipe's writer");
        game.key(QEvent::KeyPress, Qt::Key_Escape, "\x1b", false);
        QTRY_VERIFY(game.window.isNull());
        QVERIFY2(!rescue.came, "the race waited for the pipe's writer");
    }
    QTRY_COMPARE(TiltReader::running(), readersBefore);
}

// Each reading takes half a second: frames go on being drawn while the sensor reads, the
// tilt is the last one read, and Escape closes the race in the middle of a read.
void StuckSensorsTest::raceGoesOnPastASlowSensor()
{
    std::atomic<bool> reading{false};
    std::atomic<int> readings{0};
    const int readersBefore = TiltReader::running();
    {
        GameWindow game;
        FrameLog log;
        log.duringRead = &reading;
        game.view->installEventFilter(&log);
        GameViewProbe::useSensor(game.view, [&reading, &readings](float &tilt) {
            reading = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            tilt = float(100 + readings++);
            reading = false;
            return true;
        });
        QVERIFY(game.waitUntilRunning());
        QVERIFY(QTest::qWaitFor([&] { return readings >= 3; }, 15000));
        // A race held up by the read would draw none; the sanitizer build's softpipe draws a
        // frame in a good part of a refresh's time, so a few there.
        const int framesWanted = sanitizerBuild ? 2 : 6;
        QVERIFY2(log.framesDuringRead >= framesWanted, qPrintable(QString::number(log.framesDuringRead)));
        const float tilt = GameViewProbe::accelX(game.view);
        QVERIFY2(tilt >= 100 && tilt < 100 + readings, qPrintable(QString::number(tilt)));
        QVERIFY(!GameViewProbe::keyboardSteering(game.view));

        QVERIFY(QTest::qWaitFor([&] { return bool(reading); }));
        game.key(QEvent::KeyPress, Qt::Key_Escape, "\x1b", false);
        QTRY_VERIFY(game.window.isNull());
    }
    // The reader left inside its read ends when the read does.
    QTRY_COMPARE_WITH_TIMEOUT(TiltReader::running(), readersBefore, 10000);
}

// A reader between reads ends with its race at once; one whose sensor is not there has
// nothing to read and ends on its own.
void StuckSensorsTest::readersEndWithTheirRaces()
{
    QTemporaryDir scratch;
    const QString handset = scratch.filePath("coord");
    writeFile(handset, "-18 -990 54\n");
    const int readersBefore = TiltReader::running();
    for (int race = 0; race < 5; ++race) {
        GameWindow game;
        game.view->useAccelerometerFile(handset);
        QVERIFY(game.waitUntilRunning());
        QTRY_COMPARE(GameViewProbe::accelX(game.view), -18.0f);
        QCOMPARE(TiltReader::running(), readersBefore + 1);
        game.key(QEvent::KeyPress, Qt::Key_Escape, "\x1b", false);
        QTRY_VERIFY(game.window.isNull());
        QCOMPARE(TiltReader::running(), readersBefore);
    }
    GameWindow keys;
    QVERIFY(keys.waitUntilRunning());
    QTRY_COMPARE(TiltReader::running(), readersBefore);
    QVERIFY(GameViewProbe::keyboardSteering(keys.view));
}

QTEST_MAIN(StuckSensorsTest)
#include "test_stucksensors.moc"
