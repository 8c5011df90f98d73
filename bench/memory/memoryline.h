#pragma once

// One line of the process's memory at a stop, for the runner to read:
//   stop NAME total libraries llvm mesa qt heap anonymous shared files other threads NAME=COUNT...
// sizes in KiB, threads by name with spaces made underscores.
#include "resident.h"

#include <cstdio>

inline void printMemoryLine(const char *stop)
{
    const ResidentParts parts = residentParts();
    const std::map<std::string, int> threads = threadsByName();
    int count = 0;
    std::string names;
    for (const auto &named : threads) {
        count += named.second;
        std::string name = named.first;
        for (char &c : name)
            if (c == ' ' || c == '=')
                c = '_';
        names += " " + name + "=" + std::to_string(named.second);
    }
    std::printf("stop %s %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %d%s\n", stop, parts.total, parts.libraries,
                parts.llvm, parts.mesa, parts.qt, parts.heap, parts.anonymous, parts.shared, parts.files, parts.other,
                count, names.c_str());
    std::fflush(stdout);
}
