#include "gfx/drivercode.h"

#include <QFile>
#include <QList>

#include <malloc.h>
#include <sys/mman.h>

#include <system_error>

namespace {

struct Mapping
{
    CodeRange range;
    bool readOnly = false;
    bool driver = false;
    bool written = false;
};

// "7f0834000000-7f083592c000 r-xp 00000000 08:01 1234   /path/of the/file"
bool readMappingLine(const QByteArray &line, Mapping &mapping)
{
    const int dash = line.indexOf('-');
    const int space = line.indexOf(' ');
    if (dash <= 0 || space <= dash)
        return false;
    bool startRead = false;
    bool endRead = false;
    mapping.range.start = line.left(dash).toULongLong(&startRead, 16);
    mapping.range.end = line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16);
    if (!startRead || !endRead || mapping.range.end <= mapping.range.start)
        return false;
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5)
        return false;
    const QByteArray &permissions = fields.at(1);
    mapping.readOnly = permissions.size() == 4 && permissions.at(0) == 'r' && permissions.at(1) == '-';
    // The path is whatever follows the inode, spaces and all.
    int at = space;
    for (int field = 1; field < 5 && at >= 0; ++field) {
        while (at < line.size() && line.at(at) == ' ')
            ++at;
        at = line.indexOf(' ', at);
    }
    const QByteArray path = at < 0 ? QByteArray() : line.mid(at).trimmed();
    mapping.driver = path.startsWith('/') && isGlDriverLibrary(path);
    mapping.written = false;
    return true;
}

// A mapping's line is followed by its "Key:   N kB" lines; only these say a page was written.
bool isWrittenLine(const QByteArray &line)
{
    for (const char *key : {"Anonymous:", "Private_Dirty:", "Shared_Dirty:", "Swap:"}) {
        if (line.startsWith(key)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() >= 2 && fields.at(1).toLongLong() != 0;
        }
    }
    return false;
}

} // namespace

bool isGlDriverLibrary(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    return name.startsWith("libLLVM") || name.startsWith("libgallium") || name.endsWith("_dri.so")
        || path.contains("/dri/");
}

std::vector<CodeRange> glDriverCodeRanges(const QByteArray &smaps)
{
    std::vector<CodeRange> ranges;
    Mapping mapping;
    bool inMapping = false;
    auto finish = [&] {
        if (inMapping && mapping.readOnly && mapping.driver && !mapping.written)
            ranges.push_back(mapping.range);
        inMapping = false;
    };
    for (const QByteArray &line : smaps.split('\n')) {
        Mapping next;
        if (readMappingLine(line, next)) {
            finish();
            mapping = next;
            inMapping = true;
        } else if (inMapping && isWrittenLine(line)) {
            mapping.written = true;
        }
    }
    finish();
    return ranges;
}

std::uint64_t letGlDriverCodeGo()
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    std::uint64_t given = 0;
    for (const CodeRange &range : glDriverCodeRanges(file.readAll())) {
        // The mapping holds no page of its own, so its pages come back from the file as they
        // were; they stay in the page cache, the first memory the kernel takes when short.
        if (madvise(reinterpret_cast<void *>(range.start), range.end - range.start, MADV_DONTNEED) == 0)
            given += range.end - range.start;
    }
    return given;
}

DriverCodeRelease::DriverCodeRelease()
{
    try {
        thread = std::thread([this] {
            released = letGlDriverCodeGo();
            // And the allocator's free pages, some freed by the driver's own threads after
            // the context went.
            malloc_trim(0);
        });
    } catch (const std::system_error &) {
        // Without a thread to spare, the menu waits the moment.
        released = letGlDriverCodeGo();
        malloc_trim(0);
    }
}

DriverCodeRelease::~DriverCodeRelease()
{
    finish();
}

std::uint64_t DriverCodeRelease::finish()
{
    if (thread.joinable())
        thread.join();
    return released;
}
