#pragma once

// The tilt sensor, read on a thread of its own: a sensor's driver may take its time or
// hang (a bus that stalls, a pipe put in the sensor file's place), and the race must go on
// drawing and answering its keys whatever the sensor does. The drive tick asks for a reading
// and takes the latest one there is; a reader that has not answered leaves the last tilt.
//
// Threads: the reader's thread alone opens and reads the sensor's files (and owns the
// accelerometer it finds); the GUI thread only constructs, asks, takes and destroys. They
// meet in one hand-over, the latest reading, under one lock.
#include "device/iioaccelerometer.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct TiltReading
{
    // What the reader found to read: nothing known yet while it looks.
    enum class Sensor { Looking, Handset, Accelerometer, None };
    Sensor sensor = Sensor::Looking;
    bool hasTilt = false;  // a reading has succeeded since the start
    float tilt = 0.0f;     // the last one, in the handset's milli-g
    Holding holding = Holding::Upright;
};

class TiltReader
{
public:
    // The handset's sensor file when it exists, otherwise the first accelerometer in the
    // Industrial I/O folder (IioAccelerometer::find), otherwise nothing; looked for on the
    // reader's thread.
    TiltReader(const QString &handsetFile, const QString &iioFolder);
    // For tests: a sensor of the test's own making, called on the reader's thread for each
    // reading; it stores the tilt and says whether it read one.
    explicit TiltReader(std::function<bool(float &)> sensor);
    ~TiltReader();
    TiltReader(const TiltReader &) = delete;
    TiltReader &operator=(const TiltReader &) = delete;

    // Asks for a fresh reading and returns the latest one. It waits up to `patience` for the
    // answer while the reader answers promptly; a reader that kept the last ask waiting is
    // not waited for again until it has answered.
    TiltReading read(std::chrono::nanoseconds patience);

    // Readers' threads still running in this process.
    static int running();

private:
    struct Shared;
    void start(std::function<void(Shared &)> body);

    std::shared_ptr<Shared> shared;
    std::thread thread;
    unsigned long missed = 0;  // the answer a wait gave up on; none is numbered 0
};
