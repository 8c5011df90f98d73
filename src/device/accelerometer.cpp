#include "device/accelerometer.h"

#include "device/boundedread.h"

#include <algorithm>

const char accelerometerPath[] = "/sys/class/i2c-adapter/i2c-3/3-001d/coord";

namespace {

bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

// The end of the run of digits and minus signs that starts at `begin`.
int runEnd(const char *text, int begin, int end)
{
    while (begin < end && isNumberByte(text[begin]))
        ++begin;
    return begin;
}

} // namespace

int tiltFromLine(const QByteArray &line)
{
    const char *text = line.constData();
    const int limit = std::min<int>(line.size(), accelerometerLineLimit);
    int end = 0;
    while (end < limit && text[end] != '\0' && text[end] != '\n')
        ++end;

    // A space ends a run, so the first number is always a whole run: the earliest run that is
    // followed by a single space, a second run, a single space and a third run. Each run is
    // scanned at most twice: as the run after a candidate and as a candidate itself.
    int first = 0;
    while (first < end) {
        if (!isNumberByte(text[first])) {
            ++first;
            continue;
        }
        const int firstEnd = runEnd(text, first, end);
        const int second = firstEnd + 1;
        if (second < end && text[firstEnd] == ' ' && isNumberByte(text[second])) {
            const int secondEnd = runEnd(text, second, end);
            if (secondEnd + 1 < end && text[secondEnd] == ' ' && isNumberByte(text[secondEnd + 1]))
                return line.mid(first, firstEnd - first).toInt();
        }
        first = firstEnd;
    }
    return 0;
}

bool readAccelerometerFile(const QString &path, float &accelX)
{
    // One read of the bytes a reading looks at, however long the file.
    const std::optional<QByteArray> line = readOnce(path, accelerometerLineLimit);
    if (!line)
        return false;
    accelX = float(tiltFromLine(*line));
    return true;
}
