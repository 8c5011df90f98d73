#pragma once

#include <QByteArray>

#include <cstdint>
#include <thread>
#include <vector>

// A software GL driver compiles each shader it meets with a compiler of some tens of
// megabytes. The pages of its code that a race's compiling read stay in the game's resident
// memory long after the race, as if the menu needed them. They are the files' own pages,
// unchanged, so the game can let them go once no race is left: the next race's compiling maps
// them again from the page cache, or reads them again from the disk.

struct CodeRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const CodeRange &other) const { return start == other.start && end == other.end; }
};

// The GL driver's mappings in a process's smaps text that hold nothing but the pages of their
// files: its compiler's and its rasteriser's libraries, mapped read-only, not one page of
// them written: a read-only mapping with written pages (one that relocations touched) is
// kept, since letting it go would lose what was written and map the file's bytes instead.
std::vector<CodeRange> glDriverCodeRanges(const QByteArray &smaps);

// Whether a mapped file is one of the GL driver's: LLVM's library, a DRI driver, Mesa's
// gallium library.
bool isGlDriverLibrary(const QByteArray &path);

// Lets this process's GL driver code pages go out of its resident memory: they stay the
// files' pages in the kernel's page cache and are mapped again as the driver next reads them.
// Returns the bytes of the ranges let go.
std::uint64_t letGlDriverCodeGo();

// Lets the driver's code pages go on a thread of its own, then the allocator's free pages:
// reading the process's map and unmapping take milliseconds the menu's frames need not wait.
// Made and let go on the GUI thread, which reads `released` only after the join; the thread
// touches nothing but the process's map, its pages, the allocator and `released`.
class DriverCodeRelease
{
public:
    DriverCodeRelease();
    ~DriverCodeRelease();
    DriverCodeRelease(const DriverCodeRelease &) = delete;
    DriverCodeRelease &operator=(const DriverCodeRelease &) = delete;

    // Waits for the thread; the bytes of the ranges let go.
    std::uint64_t finish();

private:
    std::uint64_t released = 0;
    std::thread thread;  // last: it starts once `released` exists
};
