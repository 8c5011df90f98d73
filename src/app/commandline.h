#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <optional>

// What the player asked for on the command line.
struct StartOptions
{
    bool window = false;  // --window: a resizable window instead of the full screen
    bool records = true;  // --no-records: no lap record or ghost read or written
};

// Reads the game's options before anything connects to the display. --help and --version
// print their answer on standard output, an unknown option or a plain argument (the game
// takes none) its error on standard error; then the returned exit code ends the program
// without a window. Otherwise the options are filled in and nothing is returned.
std::optional<int> readCommandLine(int argc, char *argv[], StartOptions &options);

#endif
