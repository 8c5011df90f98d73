#pragma once

#include <LinearMath/btTransform.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A lap kept to race against: where the truck was after every 1/60 s step of it, from the
// step that started the lap (sample 0) to the one that finished it. Values are kept as the
// file keeps them, in fixed steps (millimetres, 1/16384 of a quaternion's unit, 1/1000 and
// 1/10000 of a radian), so a lap read back is the lap written, bit for bit.
struct GhostSample
{
    static constexpr int wheels = 4;
    std::array<int32_t, 3> origin{};          // chassis origin, millimetres
    std::array<int32_t, 4> rotation{};        // chassis rotation x, y, z, w, times 16384
    std::array<int32_t, wheels> suspension{}; // each wheel's suspension length, millimetres
    std::array<int32_t, wheels> steering{};   // each wheel's steering, 1/10000 radian
    std::array<int32_t, wheels> spin{};       // each wheel's rolled angle, 1/1000 radian

    bool operator==(const GhostSample &other) const;
};

struct GhostLap
{
    int track = 0;
    int lapMs = 0;
    std::vector<GhostSample> samples;
};

// Ten minutes of steps: a longer lap is kept as a time, without its ghost.
const int maxGhostSamples = 60 * 60 * 10;

// The chassis transform and one wheel's state as the file keeps them. The rotation's sign
// follows `previous` (q and -q are the same turn), so the numbers change smoothly.
GhostSample ghostSampleOf(const btTransform &chassis, const float suspension[4], const float steering[4],
                          const float spin[4], const GhostSample *previous);
btTransform ghostChassis(const GhostSample &sample);

// Where a wheel is drawn, as the physics library's ray-cast vehicle places it from the
// chassis, the wheel's mount (connection point, suspension direction and axle, in the
// chassis's frame) and its suspension length, steering and rolled angle.
struct WheelMount
{
    btVector3 connection;
    btVector3 direction;
    btVector3 axle;
};
btTransform ghostWheelPlace(const btTransform &chassis, const WheelMount &mount, btScalar suspensionLength,
                            btScalar steering, btScalar spin);
void ghostWheelState(const GhostSample &sample, int wheel, btScalar &suspension, btScalar &steering,
                     btScalar &spin);

// The file: a 28-byte header (magic "TVGHOST1" without a terminator, then little-endian
// u16 version, u16 track, u32 lap milliseconds, u32 sample count, u32 payload length, u32
// CRC-32 of the payload), then the payload: for every sample, each of its 19 numbers as the
// change of its change from the two samples before (zigzag, in 7-bit groups, low first).
const int ghostFormatVersion = 1;
const int ghostHeaderSize = 28;
QByteArray encodeGhost(const GhostLap &lap);

// The lap of a file for this track, or none, with the reason in `error`: every length is
// checked against the bytes there are before it is used.
std::optional<GhostLap> decodeGhost(const QByteArray &bytes, int track, QString *error);

// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320).
uint32_t crc32Of(const char *data, size_t size);
