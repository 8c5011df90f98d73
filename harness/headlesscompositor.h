#pragma once

// A Wayland compositor of the test's own, on no screen at all: sway's headless back-end
// with its software renderer (pixman), one output of a chosen size and scale, no X server
// beside it. Mesa's EGL draws a client's GL into shared memory for it (llvmpipe), as on a
// machine without a GPU. Its clients are the game, and two tools for what a player does and
// sees: wtype types on a virtual keyboard (sway takes the wlroots virtual-keyboard protocol,
// which weston does not offer), grim reads the output back (the wlroots screencopy protocol).
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class HeadlessCompositor
{
public:
    // Started as CI starts it, as root, or as the developer's own user. sway refuses to run
    // as root (it could not drop the rights again), so there it runs as "nobody" with a
    // runtime folder of that user's; root's clients reach its socket all the same.
    explicit HeadlessCompositor(const QString &outputMode)
    {
        for (const char *tool : {"sway", "swaymsg", "wtype", "grim", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing << QString::fromLatin1(tool);
        if (!missing.isEmpty() || !runtime.isValid() || !clientRuntime.isValid())
            return;
        const QString config = runtime.filePath(QStringLiteral("config"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("output HEADLESS-1 resolution " + outputMode.toUtf8() + " position 0 0 scale 1\n"
                   "xwayland disable\n"
                   "default_border none\n");
        file.close();

        QStringList arguments{QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
        if (geteuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            if (!nobody)
                return;
            if (chown(QFile::encodeName(runtime.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return;
            chmod(QFile::encodeName(config).constData(), 0644);
            arguments << QStringLiteral("--reuid=%1").arg(nobody->pw_uid) << QStringLiteral("--regid=%1").arg(nobody->pw_gid)
                      << QStringLiteral("--clear-groups");
        }
        arguments << QStringLiteral("--") << QStringLiteral("sway") << QStringLiteral("-c") << config;

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), runtime.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        sway.setProcessEnvironment(environment);
        sway.setProcessChannelMode(QProcess::MergedChannels);
        sway.start(QStringLiteral("setpriv"), arguments);
        if (!sway.waitForStarted(5000))
            return;
        const QDir folder(runtime.path());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && (socket.isEmpty() || ipc.isEmpty())) {
            QTest::qWait(50);
            const QStringList sockets = folder.entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &name : sockets)
                if (!name.endsWith(QLatin1String(".lock")))
                    socket = folder.filePath(name);
            const QStringList ipcs = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (!ipcs.isEmpty())
                ipc = folder.filePath(ipcs.first());
            if (sway.state() == QProcess::NotRunning)
                return;
        }
        if (socket.isEmpty() || ipc.isEmpty())
            return;
        // One keyboard plugged in for the whole session: the game then has a keyboard from
        // its first window on, and each key typed later needs no new one to be announced.
        // It waits for ever and never types.
        keyboard.setProcessEnvironment(clientEnvironment());
        keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("100000000"), QStringLiteral("-k"), QStringLiteral("F13")});
        ready = keyboard.waitForStarted(5000);
        QTest::qWait(300);
    }

    ~HeadlessCompositor()
    {
        for (QProcess *process : {&keyboard, &sway})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    bool isReady() const { return ready; }
    QString whyNot() const
    {
        if (!missing.isEmpty())
            return QStringLiteral("missing %1: run ./setup.sh").arg(missing.join(QStringLiteral(", ")));
        return QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(sway.readAll());
    }

    // What a client needs to find the compositor: its own runtime folder, the socket by
    // its full path.
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), clientRuntime.path());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        environment.insert(QStringLiteral("SWAYSOCK"), ipc);
        return environment;
    }

    // wtype's arguments: "-k Return", "-M shift -k Tab -m shift", "-P w -s 1500 -p w".
    bool type(const QStringList &arguments) const { return run(QStringLiteral("wtype"), arguments).has_value(); }

    // A sway command, e.g. "output HEADLESS-1 scale 2".
    bool command(const QString &text) const
    {
        return run(QStringLiteral("swaymsg"), {text}).has_value();
    }

    // The output as it is on the screen, in its pixels.
    QImage shot() const
    {
        const std::optional<QByteArray> picture = run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
        return picture ? QImage::fromData(*picture, "PPM").convertToFormat(QImage::Format_RGB32) : QImage();
    }

private:
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(clientEnvironment());
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                     process.readAllStandardError().constData());
            return std::nullopt;
        }
        return process.readAllStandardOutput();
    }

    QStringList missing;
    QTemporaryDir runtime;
    QTemporaryDir clientRuntime;
    mutable QProcess sway;  // read for its messages when it failed
    QProcess keyboard;
    QString socket;
    QString ipc;
    bool ready = false;
};
