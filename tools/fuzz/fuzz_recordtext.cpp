// libFuzzer target for the record text's reader. Each input is a record file, read for track 1.
// A text the reader takes must give a record the game can show and beat (a lap that took
// time, a date in UTC, sixteen finite tuning values, a ghost named within a ghost file's
// size) and must read back as itself once written again; a text it refuses must say why.
// Each input is also read with its first line made a version line, alternately of each
// format in turn, so that the mutations reach the lines after it.
#include "records/recordstore.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_recordtext: %s\n", what);
        std::abort();
    }
}

void check(const QByteArray &text)
{
    QString error;
    const std::optional<LapRecord> record = parseRecordText(text, 1, &error);
    if (!record) {
        require(!error.isEmpty(), "refused without a reason");
        return;
    }
    require(record->track == 1, "record of another track");
    require(record->lapMs > 0, "lap that took no time");
    require(record->date.isValid() && record->date.timeSpec() == Qt::UTC, "date not in UTC");
    static_assert(sizeof(CarSettings) == 16 * sizeof(float), "the tuning is sixteen floats");
    float tuning[16];
    std::memcpy(tuning, &record->tuning, sizeof tuning);
    for (float value : tuning)
        require(std::isfinite(value), "tuning value not finite");
    require(!record->ghost || (record->ghost->bytes >= 0 && record->ghost->bytes < 1000000000), "ghost's length");

    // The game writes what it read in its own format: that text reads back as the same record,
    // and writing it again gives the same text.
    const QByteArray written = recordText(*record);
    const std::optional<LapRecord> back = parseRecordText(written, 1, &error);
    require(bool(back), "its own text is refused");
    require(back->lapMs == record->lapMs, "lap time does not read back");
    require(back->ghost == record->ghost, "ghost does not read back");
    require(back->namesGhost, "written without its ghost named");
    require(back->gateMs == record->gateMs, "gates' times do not read back");
    require(record->gateMs.size() <= size_t(mostRecordGates), "more gates than a track has");
    std::memcpy(tuning, &record->tuning, sizeof tuning);
    float tuningBack[16];
    std::memcpy(tuningBack, &back->tuning, sizeof tuningBack);
    for (int i = 0; i < 16; ++i)
        require(tuningBack[i] == tuning[i], "tuning does not read back");
    require(recordText(*back) == written, "text not stable once written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    check(text);
    const int lineEnd = text.indexOf('\n');
    static const char *const versions[] = {"tarvola lap record 1", "tarvola lap record 2", "tarvola lap record 3"};
    const QByteArray version = versions[size % 3];
    check(version + (lineEnd < 0 ? QByteArray("\n") : text.mid(lineEnd)));
    return 0;
}
