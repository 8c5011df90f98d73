// libFuzzer target for the ghost file's reader. Each input is a ghost file, read for track 1.
// A file the reader takes must give a lap the game can draw (finite places, unit rotations)
// and must read back the same after it is written again; a file it refuses must say why.
// Nothing may read outside the input. Each input is also read with its header's length and
// checksum made to fit its payload, so that the mutations reach the reading of the steps.
#include "records/ghostlap.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_ghostlap: %s\n", what);
        std::abort();
    }
}

void check(const QByteArray &bytes)
{
    QString error;
    const std::optional<GhostLap> lap = decodeGhost(bytes, 1, &error);
    if (!lap) {
        require(!error.isEmpty(), "refused without a reason");
        return;
    }
    require(!lap->samples.empty() && lap->samples.size() <= size_t(maxGhostSamples), "sample count out of range");
    require(lap->track == 1, "lap of another track");
    for (const GhostSample &sample : lap->samples) {
        const btTransform chassis = ghostChassis(sample);
        require(std::isfinite(chassis.getOrigin().length()), "place not finite");
        require(std::abs(chassis.getRotation().length() - 1) < 1e-3f, "rotation not a unit");
        const WheelMount mount{btVector3(0.8f, 0.6f, 0.7f), btVector3(0, -1, 0), btVector3(-1, 0, 0)};
        btScalar suspension, steering, spin;
        ghostWheelState(sample, 0, suspension, steering, spin);
        require(std::isfinite(ghostWheelPlace(chassis, mount, suspension, steering, spin).getOrigin().length()),
                "wheel place not finite");
    }
    const std::optional<GhostLap> again = decodeGhost(encodeGhost(*lap), 1, &error);
    require(again && again->lapMs == lap->lapMs && again->samples == lap->samples, "lap does not read back");
}

void putU32(QByteArray &bytes, int at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    check(bytes);
    if (bytes.size() >= ghostHeaderSize) {
        QByteArray fitted(bytes.constData(), bytes.size());
        const int length = fitted.size() - ghostHeaderSize;
        putU32(fitted, 20, uint32_t(length));
        putU32(fitted, 24, crc32Of(fitted.constData() + ghostHeaderSize, size_t(length)));
        check(fitted);
    }
    return 0;
}
