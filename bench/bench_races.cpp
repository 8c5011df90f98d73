// Whether races leave anything behind, and what a race holds: each opens a game window as
// "Apply" does, lets the race tick and draw for a moment, and closes it again. Prints the
// time per race and the resident size over many races against the size after a few, in the
// same run. Before that, the resident size of one race of 2 s in a fresh process against
// the reference program in a fresh process of its own (a full-screen window painting one
// quad with the track's texture through the game's shader, as bench_pacing's reference),
// both at the screen's size, with where the race's resident memory lies.
//   bench_races [races]
//   bench_races --reference TRACK | --race TRACK   (the fresh processes: print their sizes)
#include "onerace.h"
#include "referenceview.h"
#include "resident.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The event loop as the game runs it, for a while.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void printParts(const ResidentParts &parts)
{
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n", parts.total, parts.libraries, parts.llvm, parts.mesa,
                parts.qt, parts.heap, parts.anonymous, parts.shared, parts.files, parts.other);
}

// One fresh process's part: a window filling the screen for 2 s, then its sizes.
int freshProcess(bool reference, int track)
{
    QMainWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    CarSettings settings;
    std::unique_ptr<TrackInfo> info(createTrackInfo(track));
    ReferenceView *referenceView = nullptr;
    if (reference) {
        referenceView = new ReferenceView(track, 60);
        window.setCentralWidget(referenceView);
    } else {
        window.setCentralWidget(new GLWidget(&settings, info.get(), false, &window));
    }
    window.showFullScreen();
    settle(200);
    if (referenceView)
        referenceView->run();
    settle(2000);
    printParts(residentParts());
    if (referenceView)
        referenceView->stop();
    return 0;
}

ResidentParts inFreshProcess(const char *mode, int track)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), QString::number(track)});
    child.waitForFinished(60000);
    ResidentParts parts;
    const QByteArray out = child.readAllStandardOutput();
    const int at = out.lastIndexOf('\n', out.size() - 2);
    if (std::sscanf(out.constData() + at + 1, "%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &parts.total, &parts.libraries,
                    &parts.llvm, &parts.mesa, &parts.qt, &parts.heap, &parts.anonymous, &parts.shared, &parts.files,
                    &parts.other)
        != 10)
        std::printf("the %s process gave no sizes\n", mode);
    return parts;
}

double mib(long kib) { return kib / 1024.0; }

void racesAgainstReference()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("resident size, each in a fresh process after 2 s at %d x %d (MiB):\n", screen.width(),
                screen.height());
    std::printf("%-8s %9s %9s %7s\n", "", "reference", "race", "ratio");
    ResidentParts lastRace, lastReference;
    for (int track = 1; track <= 3; ++track) {
        lastReference = inFreshProcess("--reference", track);
        lastRace = inFreshProcess("--race", track);
        std::printf("Track %d  %9.1f %9.1f %7.3f\n", track, mib(lastReference.total), mib(lastRace.total),
                    double(lastRace.total) / double(std::max(1L, lastReference.total)));
    }
    std::printf("where it lies, Track 3 (MiB):  %9s %9s\n", "reference", "race");
    const struct
    {
        const char *name;
        long ResidentParts::*part;
    } rows[] = {
        {"shared libraries", &ResidentParts::libraries}, {"  of which LLVM", &ResidentParts::llvm},
        {"  of which Mesa", &ResidentParts::mesa},        {"  of which Qt", &ResidentParts::qt},
        {"heap", &ResidentParts::heap},
        {"other anonymous (arenas, GL)", &ResidentParts::anonymous},
        {"shared memory (X)", &ResidentParts::shared},    {"other files", &ResidentParts::files},
        {"stacks and the rest", &ResidentParts::other},
    };
    for (const auto &row : rows)
        std::printf("  %-28s %9.1f %9.1f\n", row.name, mib(lastReference.*row.part), mib(lastRace.*row.part));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && (std::strcmp(argv[1], "--reference") == 0 || std::strcmp(argv[1], "--race") == 0))
        return freshProcess(std::strcmp(argv[1], "--reference") == 0, std::atoi(argv[2]));
    const int races = argc > 1 ? std::max(20, std::atoi(argv[1])) : 110;
    const int warmUp = 10;

    racesAgainstReference();

    const long firstRace = oneRace(1);
    for (int i = 1; i < warmUp; ++i)
        oneRace(1 + i % 3);
    const long baseline = residentKiB();

    std::printf("resident size over the races in one process (KiB): %ld after %d", baseline, warmUp);
    QElapsedTimer clock;
    clock.start();
    long lastRace = 0;
    for (int i = warmUp; i < races; ++i) {
        lastRace = oneRace(1 + i % 3);
        if ((i + 1) % 10 == 0)
            std::printf(", %ld after %d", residentKiB(), i + 1);
    }
    std::printf("\n");
    const double perRace = double(clock.elapsed()) / (races - warmUp);
    const long after = residentKiB();

    std::printf("races opened, run for 0.1 s and closed: %d after %d to warm up\n", races - warmUp, warmUp);
    std::printf("time per race, 100 ms of it racing: %.1f ms\n", perRace);
    std::printf("resident size: %ld KiB after the warm-up, %ld KiB at the end, ratio %.3f\n",
                baseline, after, double(after) / double(baseline));
    std::printf("resident size in a race: %ld KiB in the first, %ld KiB in the last\n", firstRace, lastRace);
    return 0;
}
