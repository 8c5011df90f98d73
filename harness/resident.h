#pragma once

// The process's resident size, as the kernel counts it, where it lies, and its threads.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <unistd.h>

inline long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident KiB of /proc/self/smaps by what the mappings hold. The GL of Mesa's software
// rasterizer keeps its buffers, textures and compiled shaders in anonymous memory of its
// own, beside the heap's arenas; the shared memory is what the X server is handed frames in.
struct ResidentParts
{
    long libraries = 0;  // shared objects' code and data, all of them
    long llvm = 0;       // of which the shader compiler's library
    long mesa = 0;       // the GL driver's
    long qt = 0;         // the toolkit's
    long heap = 0;       // the main arena ([heap])
    long anonymous = 0;  // other anonymous mappings: threads' arenas, large allocations, the GL's
    long shared = 0;     // System V and POSIX shared memory
    long files = 0;      // other mapped files: fonts, locales, the resources
    long other = 0;      // stacks, vdso and the rest
    long total = 0;
};

inline ResidentParts residentParts()
{
    ResidentParts parts;
    FILE *smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return parts;
    char line[1024];
    char name[1024] = "";
    while (std::fgets(line, sizeof line, smaps)) {
        // A mapping's first line starts with its addresses in lower-case hexadecimal; the
        // lines about it start with a capitalised field name.
        unsigned long from = 0, to = 0;
        if (std::strchr("0123456789abcdef", line[0]) && std::sscanf(line, "%lx-%lx", &from, &to) == 2) {
            name[0] = '\0';
            std::sscanf(line, "%*s %*s %*s %*s %*s %1023[^\n]", name);
            continue;
        }
        long kib = 0;
        if (std::sscanf(line, "Rss: %ld kB", &kib) != 1)
            continue;
        parts.total += kib;
        const char *n = name;
        if (std::strstr(n, ".so")) {
            parts.libraries += kib;
            if (std::strstr(n, "libLLVM"))
                parts.llvm += kib;
            else if (std::strstr(n, "dri/") || std::strstr(n, "libgallium") || std::strstr(n, "libglapi")
                     || std::strstr(n, "mesa"))
                parts.mesa += kib;
            else if (std::strstr(n, "libQt5"))
                parts.qt += kib;
        } else if (std::strcmp(n, "[heap]") == 0) {
            parts.heap += kib;
        } else if (n[0] == '\0') {
            parts.anonymous += kib;
        } else if (std::strstr(n, "SYSV") || std::strncmp(n, "/dev/shm", 8) == 0 || std::strncmp(n, "/memfd:", 7) == 0) {
            parts.shared += kib;
        } else if (n[0] == '/') {
            parts.files += kib;
        } else {
            parts.other += kib;
        }
    }
    std::fclose(smaps);
    return parts;
}

// The process's threads by name, as the kernel has them (/proc/self/task/*/comm): Mesa names
// its rasterizer's threads, the toolkit and GStreamer theirs.
inline std::map<std::string, int> threadsByName()
{
    std::map<std::string, int> threads;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
        FILE *comm = std::fopen(path.c_str(), "r");
        if (!comm)
            continue;  // ended since the folder was read
        char name[64] = "";
        if (std::fgets(name, sizeof name, comm)) {
            name[std::strcspn(name, "\n")] = '\0';
            ++threads[name];
        }
        std::fclose(comm);
    }
    closedir(tasks);
    return threads;
}

inline int threadCount()
{
    int count = 0;
    for (const auto &named : threadsByName())
        count += named.second;
    return count;
}
