// How long the game takes to show its menu, and "Apply" its race, against bare programs that
// show the same on the same display, each started afresh again and again in one run:
//   start -> the menu's first complete frame, against a bare Qt program that shows the
//            menu's picture full screen;
//   "Apply" -> the race's first frame, against a bare GL window, full screen, that builds
//            the race's four models with the game's program, against a button that
//            opens a bare GL window, timed from the press, and against one that opens a GL
//            window drawing one textured quad through the game's program.
// Prints the median of each and the ratios.
//   bench_startup [runs]
#include "startup/firstframe.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string here;

// Starts one program with the mode given, reads the line it prints and returns its number:
// for "menu" the time since the spawn, for "race" the program's own figure.
double runOnce(const std::string &program, const char *mode)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    setenv("TARVOLA_BENCH_MODE", mode, 1);
    const std::string path = here + "/" + program;
    char *arguments[] = {const_cast<char *>(path.c_str()), nullptr};
    pid_t child = 0;
    const long long spawned = monotonicNs();
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        return -1;
    }
    std::string output;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    char kind[16] = {};
    long long value = 0;
    for (size_t at = 0; at < output.size();) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (std::sscanf(line.c_str(), "%15s %lld", kind, &value) == 2
            && (std::strcmp(kind, "menu") == 0 || std::strcmp(kind, "race") == 0))
            return std::strcmp(kind, "menu") == 0 ? (value - spawned) / 1e6 : value / 1e6;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    here = argv[0];
    here = here.substr(0, here.find_last_of('/') == std::string::npos ? 0 : here.find_last_of('/'));
    if (here.empty())
        here = ".";

    // One unmeasured run of each first: the GStreamer registry and the page cache warmed.
    runOnce("startup_game", "menu");
    runOnce("startup_baremenu", "menu");
    runOnce("startup_game", "race");
    runOnce("startup_barerace", "race");
    runOnce("startup_barerace", "window");
    runOnce("startup_barerace", "quad");

    std::vector<double> game, bare, apply, bareGl, bareWindow, quadWindow;
    for (int i = 0; i < runs; ++i) {
        game.push_back(runOnce("startup_game", "menu"));
        bare.push_back(runOnce("startup_baremenu", "menu"));
        apply.push_back(runOnce("startup_game", "race"));
        bareGl.push_back(runOnce("startup_barerace", "race"));
        bareWindow.push_back(runOnce("startup_barerace", "window"));
        quadWindow.push_back(runOnce("startup_barerace", "quad"));
    }
    const double menuMs = median(game), bareMs = median(bare);
    const double applyMs = median(apply), bareGlMs = median(bareGl), bareWindowMs = median(bareWindow);
    const double quadWindowMs = median(quadWindow);
    std::printf("medians of %d runs each\n", runs);
    std::printf("start -> menu's first frame: %.1f ms; bare program showing the picture: %.1f ms; ratio %.2f\n",
                menuMs, bareMs, menuMs / bareMs);
    std::printf("\"Apply\" -> race's first frame: %.1f ms; bare GL window building the four models: %.1f ms; ratio %.2f\n",
                applyMs, bareGlMs, applyMs / bareGlMs);
    std::printf("\"Apply\" -> race's first frame: %.1f ms; a button opening a bare GL window: %.1f ms; ratio %.2f\n",
                applyMs, bareWindowMs, applyMs / bareWindowMs);
    std::printf("\"Apply\" -> race's first frame: %.1f ms; a button opening a GL window that draws one textured quad: %.1f ms; ratio %.2f\n",
                applyMs, quadWindowMs, applyMs / quadWindowMs);
    return 0;
}
