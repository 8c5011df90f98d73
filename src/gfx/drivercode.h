#pragma once

#include <QByteArray>

#include <cstdint>
#include <thread>
#include <vector>

// A software GL driver compiles each shader it meets with a compiler of some tens of
// megabytes. The pages of its code that a race's compiling read stay in the game's resident
// memory long after the race, as if the menu needed them. They are the files' own pages,
// unchanged, so the game can hand them back to the kernel once no race is left, and the next
// race's compiling reads them in again.

struct CodeRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const CodeRange &other) const { return start == other.start && end == other.end; }
};

// The GL driver's mappings in a process's smaps text that hold nothing but the pages of their
// files: its compiler's and its rasteriser's libraries, mapped read-only, not one page of
// them written (a read-only mapping with written pages, one that relocations touched, is
// kept, since handing it back would push those pages to swap).
std::vector<CodeRange> glDriverCodeRanges(const QByteArray &smaps);

// Whether a mapped file is one of the GL driver's: LLVM's library, a DRI driver, Mesa's
// gallium library.
bool isGlDriverLibrary(const QByteArray &path);

// Asks the kernel to take back this process's GL driver code pages, where the kernel can (on
// Linux 5.4 and later; elsewhere nothing happens). Returns the bytes of the ranges asked for.
std::uint64_t giveBackGlDriverCode();

// Hands the driver's code pages back on a thread of its own: reading the process's map and
// the kernel's reclaiming take some 20 ms, more than a frame of the menu's. Made and let go
// on the GUI thread, which reads `asked` only after the join; the thread touches nothing but
// the process's map, its pages and `asked`.
class DriverCodeHandBack
{
public:
    DriverCodeHandBack();
    ~DriverCodeHandBack();
    DriverCodeHandBack(const DriverCodeHandBack &) = delete;
    DriverCodeHandBack &operator=(const DriverCodeHandBack &) = delete;

    // Waits for the thread; the bytes asked for.
    std::uint64_t finish();

private:
    std::uint64_t asked = 0;
    std::thread thread;  // last: it starts once `asked` exists
};
