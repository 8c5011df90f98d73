// What the game itself holds, as a player runs it: for each screen size, the real program in a
// fresh process on an X display of that size, walked by its own buttons to Track 1's race and
// back to the menu twice (memory/gamewalk.cpp), its resident size by parts and its threads
// read from /proc at every stop; against the reference program (a full-screen window that
// paints one textured quad through the game's program, referenceview.h) in a fresh process on
// a display of the same size, after 2 s of drawing. Prints the sizes, the race's ratio to the
// reference, how each grows with the screen against the reference, the menu after the races
// against the menu before, the milliseconds from Apply to each race's first frame, and the
// threads by name at each stop.
//   bench_gamememory [runs] [WIDTHxHEIGHT...]    (medians of the runs; 800x480 1920x1080 2560x1440)
//   bench_gamememory --reference                 (the reference's process: prints its stop line)
#include "memory/memoryline.h"
#include "referenceview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The reference's process: full screen, drawing on the game's pacing for 2 s, then measured.
int referenceProcess(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    auto *view = new ReferenceView(1, 60);
    window.setCentralWidget(view);
    window.showFullScreen();
    settle(200);
    view->run();
    settle(2000);
    printMemoryLine("reference");
    view->stop();
    return 0;
}

struct Stop
{
    std::string name;
    long kib[10] = {};  // as memoryline.h prints them
    int threads = 0;
    std::string threadNames;
};

const char *const partNames[10] = {"total",     "libraries",     "  of which LLVM", "  of which Mesa",
                                   "  of which Qt", "heap",      "other anonymous", "shared memory (X)",
                                   "other files", "stacks, rest"};

// The "apply NAME MS" lines: each race's milliseconds from the press of Apply to its frame.
std::map<std::string, double> readApplies(const QByteArray &output)
{
    std::map<std::string, double> applies;
    for (const QByteArray &line : output.split('\n')) {
        char name[64] = "";
        double ms = 0;
        if (std::sscanf(line.constData(), "apply %63s %lf", name, &ms) == 2)
            applies[name] = ms;
    }
    return applies;
}

std::vector<Stop> readStops(const QByteArray &output)
{
    std::vector<Stop> stops;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("stop "))
            continue;
        Stop stop;
        char name[64] = "";
        int used = 0;
        if (std::sscanf(line.constData(), "stop %63s %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %d%n", name, &stop.kib[0],
                        &stop.kib[1], &stop.kib[2], &stop.kib[3], &stop.kib[4], &stop.kib[5], &stop.kib[6],
                        &stop.kib[7], &stop.kib[8], &stop.kib[9], &stop.threads, &used)
            != 12)
            continue;
        stop.name = name;
        stop.threadNames = line.constData() + used;
        stops.push_back(stop);
    }
    return stops;
}

// One fresh process on a fresh X display of the size given; what it printed.
QByteArray runOnDisplay(const QString &size, const QString &program, const QStringList &arguments,
                               const QString &dataHome)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The records go to a folder of the run, the tilt to no sensor: every run starts alike.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("TARVOLA_IIO_DEVICES"), dataHome + QStringLiteral("/no-iio-devices"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("xvfb-run"), QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                                         QStringLiteral("-screen 0 %1x24").arg(size), program}
                                                 + arguments);
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAllStandardOutput();
    if (output.contains("error "))
        std::printf("%s at %s: %s\n", qPrintable(program), qPrintable(size), output.constData());
    return output;
}

// The median of each figure over the runs, stop by stop; the threads' names of the first run.
std::vector<Stop> medians(const std::vector<std::vector<Stop>> &runs)
{
    std::vector<Stop> result;
    if (runs.empty())
        return result;
    result = runs.front();
    for (size_t s = 0; s < result.size(); ++s) {
        for (int part = 0; part < 10; ++part) {
            std::vector<long> values;
            for (const auto &run : runs)
                if (s < run.size())
                    values.push_back(run[s].kib[part]);
            std::sort(values.begin(), values.end());
            result[s].kib[part] = values[values.size() / 2];
        }
        std::vector<int> threads;
        for (const auto &run : runs)
            if (s < run.size())
                threads.push_back(run[s].threads);
        std::sort(threads.begin(), threads.end());
        result[s].threads = threads[threads.size() / 2];
    }
    return result;
}

const Stop *find(const std::vector<Stop> &stops, const char *name)
{
    for (const Stop &stop : stops)
        if (stop.name == name)
            return &stop;
    return nullptr;
}

double mib(long kib)
{
    return kib / 1024.0;
}

struct AtSize
{
    QString size;
    Stop reference;
    std::vector<Stop> game;
    std::map<std::string, std::vector<double>> applies;  // every run's
};

void printAtSize(const AtSize &at)
{
    std::printf("\n%s, MiB (medians)\n", qPrintable(at.size));
    std::printf("%-18s %9s", "", "reference");
    for (const Stop &stop : at.game)
        std::printf(" %9.9s", stop.name.c_str());
    std::printf("\n");
    for (int part = 0; part < 10; ++part) {
        std::printf("%-18s %9.1f", partNames[part], mib(at.reference.kib[part]));
        for (const Stop &stop : at.game)
            std::printf(" %9.1f", mib(stop.kib[part]));
        std::printf("\n");
    }
    std::printf("%-18s %9d", "threads", at.reference.threads);
    for (const Stop &stop : at.game)
        std::printf(" %9d", stop.threads);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0)
        return referenceProcess(argc, argv);

    QCoreApplication application(argc, argv);
    int runs = 1;
    QStringList sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strchr(argv[i], 'x'))
            sizes << QString::fromLatin1(argv[i]);
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (sizes.isEmpty())
        sizes = QStringList{QStringLiteral("800x480"), QStringLiteral("1920x1080"), QStringLiteral("2560x1440")};
    const QString here = QCoreApplication::applicationDirPath();
    const QString game = here + QStringLiteral("/memory_game");
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dataHome;

    std::vector<AtSize> results;
    for (const QString &size : sizes) {
        std::vector<std::vector<Stop>> gameRuns, referenceRuns;
        std::map<std::string, std::vector<double>> applies;
        for (int run = 0; run < runs; ++run) {
            // Alternated, so that the machine's state falls on both alike.
            std::vector<Stop> reference =
                readStops(runOnDisplay(size, self, {QStringLiteral("--reference")}, dataHome.path()));
            const QByteArray walk = runOnDisplay(size, game, {}, dataHome.path());
            std::vector<Stop> walked = readStops(walk);
            for (const auto &apply : readApplies(walk))
                applies[apply.first].push_back(apply.second);
            if (reference.size() == 1)
                referenceRuns.push_back(reference);
            if (!walked.empty())
                gameRuns.push_back(walked);
        }
        if (referenceRuns.empty() || gameRuns.empty()) {
            std::printf("%s: no figures (reference %zu runs, game %zu)\n", qPrintable(size), referenceRuns.size(),
                        gameRuns.size());
            continue;
        }
        AtSize at{size, medians(referenceRuns).front(), medians(gameRuns), applies};
        printAtSize(at);
        results.push_back(at);
    }
    if (results.empty())
        return 1;

    std::printf("\nthe game's race against the reference, resident size\n");
    for (const AtSize &at : results) {
        const Stop *race = find(at.game, "race");
        const Stop *race2 = find(at.game, "race-2");
        if (!race)
            continue;
        std::printf("  %-10s race %.1f MiB, reference %.1f MiB: ratio %.3f", qPrintable(at.size), mib(race->kib[0]),
                    mib(at.reference.kib[0]), double(race->kib[0]) / double(std::max(1L, at.reference.kib[0])));
        if (race2)
            std::printf("; second race %.3f", double(race2->kib[0]) / double(std::max(1L, at.reference.kib[0])));
        std::printf("\n");
    }
    if (results.size() > 1) {
        const AtSize &small = results.front(), &large = results.back();
        const Stop *smallRace = find(small.game, "race"), *largeRace = find(large.game, "race");
        const long referenceGrowth = large.reference.kib[0] - small.reference.kib[0];
        if (smallRace && largeRace)
            std::printf("growth from %s to %s: race %+.1f MiB, reference %+.1f MiB: ratio %.2f\n",
                        qPrintable(small.size), qPrintable(large.size), mib(largeRace->kib[0] - smallRace->kib[0]),
                        mib(referenceGrowth),
                        double(largeRace->kib[0] - smallRace->kib[0]) / double(std::max(1L, referenceGrowth)));
    }
    // The libraries' pages a race brought in (the GL driver and its compiler, the sounds'
    // plug-ins) stay mapped for the process's life; the rest is what the game holds.
    std::printf("\nthe menu after the races against the menu before, resident size (and without the libraries)\n");
    for (const AtSize &at : results) {
        const Stop *before = find(at.game, "menu");
        if (!before)
            continue;
        std::printf("  %-10s", qPrintable(at.size));
        for (const char *name : {"menu-after-race", "menu-after-race-2"})
            if (const Stop *later = find(at.game, name))
                std::printf("  %s %.3f (%.3f)", name, double(later->kib[0]) / double(std::max(1L, before->kib[0])),
                            double(later->kib[0] - later->kib[1])
                                / double(std::max(1L, before->kib[0] - before->kib[1])));
        std::printf("\n");
    }
    // The driver's compiler, handed back at the menu, is read in again for the next race.
    std::printf("\nApply to the race's first frame, ms (medians): first race, second race\n");
    for (const AtSize &at : results) {
        std::printf("  %-10s", qPrintable(at.size));
        for (const char *name : {"race", "race-2"}) {
            auto found = at.applies.find(name);
            if (found == at.applies.end() || found->second.empty())
                continue;
            std::vector<double> ms = found->second;
            std::sort(ms.begin(), ms.end());
            std::printf("  %s %.1f", name, ms[ms.size() / 2]);
        }
        std::printf("\n");
    }
    std::printf("\nthreads by name at each stop, %s, first run (reference:%s)\n", qPrintable(results.front().size),
                results.front().reference.threadNames.c_str());
    for (const Stop &stop : results.front().game)
        std::printf("  %-20s %3d:%s\n", stop.name.c_str(), stop.threads, stop.threadNames.c_str());
    return 0;
}
