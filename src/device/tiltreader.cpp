#include "device/tiltreader.h"

#include "device/accelerometer.h"

#include <QFile>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<int> readersRunning{0};

// How long a reader going away may keep the GUI thread: a normal read is over in far less.
// A read held up longer is left to finish on its own (see ~TiltReader).
const std::chrono::milliseconds endPatience(20);

} // namespace

struct TiltReader::Shared
{
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool asked = false;
    bool busy = true;           // looking for the sensor, or reading it
    unsigned long answers = 0;  // the sensor found, then each reading answered
    TiltReading reading;

    // On the reader's thread: what it found, then one reading for each ask until stopped.
    void serve(TiltReading::Sensor sensor, const std::function<bool(float &, Holding &)> &readOnce)
    {
        std::unique_lock<std::mutex> held(lock);
        reading.sensor = sensor;
        busy = false;
        ++answers;
        changed.notify_all();
        if (sensor == TiltReading::Sensor::None)
            return;
        for (;;) {
            changed.wait(held, [this] { return stop || asked; });
            if (stop)
                return;
            asked = false;
            busy = true;
            float tilt = reading.tilt;
            Holding holding = reading.holding;
            held.unlock();
            const bool read = readOnce(tilt, holding);
            held.lock();
            if (read) {
                reading.hasTilt = true;
                reading.tilt = tilt;
                reading.holding = holding;
            }
            busy = false;
            ++answers;
            changed.notify_all();
        }
    }
};

TiltReader::TiltReader(const QString &handsetFile, const QString &iioFolder)
{
    start([handsetFile, iioFolder](Shared &shared) {
        if (QFile::exists(handsetFile)) {
            shared.serve(TiltReading::Sensor::Handset, [&handsetFile](float &tilt, Holding &) {
                return readAccelerometerFile(handsetFile, tilt);
            });
            return;
        }
        std::unique_ptr<IioAccelerometer> accelerometer = IioAccelerometer::find(iioFolder);
        if (!accelerometer) {
            shared.serve(TiltReading::Sensor::None, {});
            return;
        }
        shared.serve(TiltReading::Sensor::Accelerometer, [&accelerometer](float &tilt, Holding &holding) {
            const bool read = accelerometer->read(tilt);
            holding = accelerometer->holding();
            return read;
        });
    });
}

TiltReader::TiltReader(std::function<bool(float &)> sensor)
{
    start([sensor](Shared &shared) {
        shared.serve(TiltReading::Sensor::Handset, [&sensor](float &tilt, Holding &) { return sensor(tilt); });
    });
}

void TiltReader::start(std::function<void(Shared &)> body)
{
    shared = std::make_shared<Shared>();
    ++readersRunning;
    // The thread keeps its own share of the hand-over: it may outlive its owner (see below).
    thread = std::thread([state = shared, body] {
        body(*state);
        --readersRunning;
    });
}

// A reader waiting for the next ask ends at once and is joined. One still inside a read is
// given a moment; a read the sensor holds up longer cannot be cut short from here (a driver
// may wait in the kernel), and waiting for it would freeze the game as reading on the GUI
// thread did: that thread is let go, ends after its read and frees its own share.
TiltReader::~TiltReader()
{
    std::unique_lock<std::mutex> held(shared->lock);
    shared->stop = true;
    shared->changed.notify_all();
    const bool finished = shared->changed.wait_for(held, endPatience, [this] { return !shared->busy; });
    held.unlock();
    if (finished)
        thread.join();
    else
        thread.detach();
}

TiltReading TiltReader::read(std::chrono::nanoseconds patience)
{
    std::unique_lock<std::mutex> held(shared->lock);
    if (shared->reading.sensor == TiltReading::Sensor::None)
        return shared->reading;
    if (!shared->busy && !shared->asked) {
        shared->asked = true;
        shared->changed.notify_all();
    }
    // The answer to the ask now pending: the one after those given so far.
    const unsigned long awaited = shared->answers + 1;
    if (awaited != missed) {
        const bool answered = shared->changed.wait_for(held, patience, [&] { return shared->answers >= awaited; });
        if (!answered)
            missed = awaited;
    }
    return shared->reading;
}

int TiltReader::running()
{
    return readersRunning;
}
