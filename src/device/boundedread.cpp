#include "device/boundedread.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed when it goes out of scope.
struct Descriptor
{
    explicit Descriptor(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

// One read, taken again only when a signal interrupted it.
ssize_t readSome(int fd, char *into, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, into, size);
    while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

std::optional<QByteArray> readOnce(const QString &path, int limit)
{
    const Descriptor file(path);
    if (file.fd < 0 || limit < 0)
        return std::nullopt;
    QByteArray text(limit, Qt::Uninitialized);
    const ssize_t got = readSome(file.fd, text.data(), size_t(limit));
    if (got < 0)
        return std::nullopt;
    text.truncate(int(got));
    return text;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit)
{
    const Descriptor file(path);
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit)
        return std::nullopt;
    QByteArray text;
    char block[65536];
    for (;;) {
        const ssize_t got = readSome(file.fd, block, sizeof block);
        if (got < 0 || text.size() + got > limit)
            return std::nullopt;
        if (got == 0)
            return text;
        text.append(block, int(got));
    }
}
