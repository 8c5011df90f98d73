#pragma once

// A PulseAudio server of the test's own, with one null sink whose monitor a recorder reads:
// what the game's autoaudiosink plays lands there, sample for sample as a loudspeaker would
// get it, silence included where a stream runs dry.
#include "sound_analysis.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

class PulseServer
{
public:
    static const int rate = 44100;
    static const int channels = 2;

    // Started as the CI starts it, as root and without a session bus: no default script, no
    // exit when idle, its runtime folder and home in a scratch folder, anonymous clients on
    // its one socket. The clients of this process (the game's sinks) are sent there.
    PulseServer()
    {
        if (!scratch.isValid())
            return;
        socket = scratch.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), scratch.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), scratch.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It goes with this process even when a crash skips the destructor: it would
        // otherwise stay up for ever, never idle-exiting.
        daemon.start(QStringLiteral("setpriv"),
                     {"--pdeathsig", "KILL", "--", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--log-target=stderr",
                      "--log-level=error",
                      "--load=module-null-sink sink_name=" + sinkName() + " rate=44100 channels=2",
                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!daemon.waitForStarted(5000))
            return;
        qputenv("PULSE_SERVER", serverAddress().toUtf8());
        // The server answers once its socket is up and its modules are loaded.
        for (int i = 0; i < 100 && !ready; ++i) {
            QProcess info;
            info.start(QStringLiteral("pactl"), {"--server=" + serverAddress(), "list", "short", "sinks"});
            ready = info.waitForFinished(2000) && info.exitCode() == 0
                    && info.readAllStandardOutput().contains(sinkName().toUtf8());
            if (!ready)
                QTest::qWait(50);
        }
    }
    ~PulseServer()
    {
        qunsetenv("PULSE_SERVER");
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(5000))
                daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    bool isReady() const { return ready; }
    QString serverAddress() const { return "unix:" + socket; }
    static QString sinkName() { return QStringLiteral("tarvola_test"); }

private:
    QTemporaryDir scratch;
    QString socket;
    QProcess daemon;
    bool ready = false;
};

// What the null sink plays, read from its monitor by parec from start() to stop(): 16-bit
// stereo at 44.1 kHz. parec writes straight into a file: through a pipe that the test's
// thread reads only when its event loop turns, a test that blocks that thread (slow frames)
// would fill the pipe, and the server would drop what parec could not take.
class MonitorRecording
{
public:
    explicit MonitorRecording(const PulseServer &server) : address(server.serverAddress()) {}
    ~MonitorRecording() { stop(); }
    MonitorRecording(const MonitorRecording &) = delete;
    MonitorRecording &operator=(const MonitorRecording &) = delete;

    bool start()
    {
        if (!scratch.isValid())
            return false;
        recorder.setStandardOutputFile(scratch.filePath(QStringLiteral("monitor.raw")));
        recorder.start(QStringLiteral("parec"),
                       {"--server=" + address, "--device=" + PulseServer::sinkName() + ".monitor", "--raw",
                        "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20"});
        return recorder.waitForStarted(5000);
    }

    SoundAnalysis::Pcm stop()
    {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.terminate();
            if (!recorder.waitForFinished(5000))
                recorder.kill();
            recorder.waitForFinished(5000);
        }
        QFile file(scratch.filePath(QStringLiteral("monitor.raw")));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        SoundAnalysis::Pcm pcm(std::size_t(bytes.size()) / sizeof(std::int16_t));
        // A recorder that gave nothing leaves an empty vector, whose data may be null.
        if (!pcm.empty())
            std::memcpy(pcm.data(), bytes.constData(), pcm.size() * sizeof(std::int16_t));
        return pcm;
    }

private:
    QString address;
    QTemporaryDir scratch;
    QProcess recorder;
};
