/*
 * Converts truck poses to whole numbers and back, and packs a lap of them into a checksummed file.
 * ghostSampleOf rounds a pose to fixed units, and ghostChassis, ghostWheelState and
 * ghostWheelPlace rebuild transforms from it. encodeGhost stores each number as the change of its
 * change since the step before, which stays small for smooth motion and so takes few bytes.
 * decodeGhost runs the same recurrence backwards, and gives up with a reason at the first thing
 * that does not fit.
 */
#include "records/ghostlap.h"

#include <LinearMath/btMatrix3x3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char ghostMagic[8] = {'T', 'V', 'G', 'H', 'O', 'S', 'T', '1'};
const int channels = 3 + 4 + 3 * GhostSample::wheels;
// These units are part of the file format: changing one makes laps already stored decode to other
// poses. A value is multiplied by its unit when stored and divided by it when read, so 1.2346 at
// 1000 is kept as 1235.
const double originUnit = 1000.0;
const double rotationUnit = 16384.0;
const double suspensionUnit = 1000.0;
const double steeringUnit = 10000.0;
const double spinUnit = 1000.0;
// The most a number may change its change by from one step to the next: far beyond any
// truck's, and small enough that the sums below never overflow.
const int64_t largestChange = int64_t(1) << 40;

// Rounds to the nearest unit and clamps to one short of the int32 limits. The comparisons are
// written negated so that a NaN, which fails every comparison, takes the first branch instead of
// reaching the cast, where it would be undefined.
int32_t quantised(double value, double unit)
{
    const double scaled = std::round(value * unit);
    if (!(scaled > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min() + 1;
    if (!(scaled < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max() - 1;
    return int32_t(scaled);
}

// The 19 numbers of a sample in the file's order.
void channelsOf(const GhostSample &sample, int32_t out[channels])
{
    int k = 0;
    for (int32_t v : sample.origin)
        out[k++] = v;
    for (int32_t v : sample.rotation)
        out[k++] = v;
    for (int i = 0; i < GhostSample::wheels; ++i) {
        out[k++] = sample.suspension[size_t(i)];
        out[k++] = sample.steering[size_t(i)];
        out[k++] = sample.spin[size_t(i)];
    }
}

// Must read in exactly the order channelsOf writes, or the numbers land in the wrong fields.
void sampleOf(const int32_t in[channels], GhostSample &sample)
{
    int k = 0;
    for (int32_t &v : sample.origin)
        v = in[k++];
    for (int32_t &v : sample.rotation)
        v = in[k++];
    for (int i = 0; i < GhostSample::wheels; ++i) {
        sample.suspension[size_t(i)] = in[k++];
        sample.steering[size_t(i)] = in[k++];
        sample.spin[size_t(i)] = in[k++];
    }
}

void putU16(QByteArray &out, uint32_t v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Low half first, and low byte first within each half, so the file is the same whatever the
// machine's byte order.
void putU32(QByteArray &out, uint32_t v)
{
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

uint32_t getU16(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t getU32(const unsigned char *p) { return getU16(p) | getU16(p + 2) << 16; }

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02,
// and anything below 128 takes one byte.
void putVarint(QByteArray &out, uint64_t v)
{
    while (v >= 0x80) {
        out.append(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool GhostSample::operator==(const GhostSample &other) const
{
    return origin == other.origin && rotation == other.rotation && suspension == other.suspension
        && steering == other.steering && spin == other.spin;
}

GhostSample ghostSampleOf(const btTransform &chassis, const float suspension[4], const float steering[4],
                          const float spin[4], const GhostSample *previous)
{
    GhostSample sample;
    for (int i = 0; i < 3; ++i)
        sample.origin[size_t(i)] = quantised(double(chassis.getOrigin()[i]), originUnit);
    btQuaternion q = chassis.getRotation();
    // q and -q are the same rotation, and the matrix conversion may return either. Taking the sign
    // nearer the previous sample keeps the numbers from jumping between steps, which would cost
    // bytes and upset a blend. Only the sign of the dot product counts, so the previous sample's
    // scale does not matter.
    if (previous) {
        const double dot = double(q.x()) * previous->rotation[0] + double(q.y()) * previous->rotation[1]
                         + double(q.z()) * previous->rotation[2] + double(q.w()) * previous->rotation[3];
        if (dot < 0)
            q = -q;
    }
    sample.rotation = {quantised(double(q.x()), rotationUnit), quantised(double(q.y()), rotationUnit),
                       quantised(double(q.z()), rotationUnit), quantised(double(q.w()), rotationUnit)};
    for (size_t i = 0; i < size_t(GhostSample::wheels); ++i) {
        sample.suspension[i] = quantised(double(suspension[i]), suspensionUnit);
        sample.steering[i] = quantised(double(steering[i]), steeringUnit);
        sample.spin[i] = quantised(double(spin[i]), spinUnit);
    }
    return sample;
}

btTransform ghostChassis(const GhostSample &sample)
{
    btQuaternion q(btScalar(sample.rotation[0] / rotationUnit), btScalar(sample.rotation[1] / rotationUnit),
                   btScalar(sample.rotation[2] / rotationUnit), btScalar(sample.rotation[3] / rotationUnit));
    // The reader has refused rotations far from unit length; this takes off the rounding.
    q.normalize();
    const btVector3 origin(btScalar(sample.origin[0] / originUnit), btScalar(sample.origin[1] / originUnit),
                           btScalar(sample.origin[2] / originUnit));
    return btTransform(q, origin);
}

void ghostWheelState(const GhostSample &sample, int wheel, btScalar &suspension, btScalar &steering,
                     btScalar &spin)
{
    suspension = btScalar(sample.suspension[size_t(wheel)] / suspensionUnit);
    steering = btScalar(sample.steering[size_t(wheel)] / steeringUnit);
    spin = btScalar(sample.spin[size_t(wheel)] / spinUnit);
}

// The ray-cast vehicle's own arithmetic for a wheel's transform (right axis x, up y,
// forward z): turned by the steering about the suspension's up, rolled about the axle.
btTransform ghostWheelPlace(const btTransform &chassis, const WheelMount &mount, btScalar suspensionLength,
                            btScalar steering, btScalar spin)
{
    const btVector3 hardPoint = chassis(mount.connection);
    const btVector3 direction = chassis.getBasis() * mount.direction;
    const btVector3 up = -direction;
    const btVector3 right = chassis.getBasis() * mount.axle;
    // With x right and y up, their cross product gives forward. It is normalised because the
    // mount's direction and axle need not be exactly perpendicular.
    btVector3 forward = up.cross(right);
    forward.normalize();
    const btMatrix3x3 steeringTurn(btQuaternion(up, steering));
    const btMatrix3x3 roll(btQuaternion(right, -spin));
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r) {
        basis[r][0] = -right[r];
        basis[r][1] = up[r];
        basis[r][2] = forward[r];
    }
    // Read from the right: the wheel's own axes first, then the roll about the axle, then the
    // steering. Steering last makes the rolled wheel turn as a whole. The centre depends only on
    // the mount and the suspension length, so neither turn moves it.
    return btTransform(steeringTurn * roll * basis, hardPoint + direction * suspensionLength);
}

QByteArray encodeGhost(const GhostLap &lap)
{
    QByteArray payload;
    // Two bytes a number is only a guess to save reallocations; the array grows if more are
    // needed.
    payload.reserve(int(lap.samples.size()) * channels * 2);
    int64_t before[channels] = {};
    int64_t last[channels] = {};
    for (const GhostSample &sample : lap.samples) {
        int32_t now[channels];
        channelsOf(sample, now);
        for (int k = 0; k < channels; ++k) {
            // The prediction is that the last change repeats, and the difference from it is
            // stored. The values 100, 110, 121 give 100, -90 and 1, since both earlier values
            // count as zero at the start.
            const int64_t change = int64_t(now[k]) - 2 * last[k] + before[k];
            // Folds the sign into the lowest bit so that small negatives stay short: 1 becomes 2,
            // and -90 becomes 179.
            putVarint(payload, (uint64_t(change) << 1) ^ uint64_t(change >> 63));
            before[k] = last[k];
            last[k] = now[k];
        }
    }
    // The header's order and widths fix the offsets decodeGhost reads: version at 8, track at 10,
    // lap time at 12, step count at 16, payload length at 20, checksum at 24.
    QByteArray file(ghostMagic, sizeof ghostMagic);
    putU16(file, uint32_t(ghostFormatVersion));
    putU16(file, uint32_t(lap.track));
    putU32(file, uint32_t(lap.lapMs));
    putU32(file, uint32_t(lap.samples.size()));
    putU32(file, uint32_t(payload.size()));
    putU32(file, crc32Of(payload.constData(), size_t(payload.size())));
    return file + payload;
}

std::optional<GhostLap> decodeGhost(const QByteArray &bytes, int track, QString *error)
{
    // Must come first, as the fields below are read at fixed offsets.
    if (bytes.size() < ghostHeaderSize) {
        fail(error, QStringLiteral("it is shorter than its header"));
        return std::nullopt;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (std::memcmp(p, ghostMagic, sizeof ghostMagic) != 0) {
        fail(error, QStringLiteral("it is not a ghost file"));
        return std::nullopt;
    }
    const uint32_t version = getU16(p + 8);
    const uint32_t fileTrack = getU16(p + 10);
    const uint32_t lapMs = getU32(p + 12);
    const uint32_t count = getU32(p + 16);
    const uint32_t length = getU32(p + 20);
    const uint32_t checksum = getU32(p + 24);
    if (version != uint32_t(ghostFormatVersion)) {
        fail(error, QStringLiteral("it is of version %1, not %2").arg(version).arg(ghostFormatVersion));
        return std::nullopt;
    }
    if (fileTrack != uint32_t(track)) {
        fail(error, QStringLiteral("it is a lap of track %1").arg(fileTrack));
        return std::nullopt;
    }
    // Bounds the count before it sizes the sample vector, and the lap time before it is cast to
    // int.
    if (count < 1 || count > uint32_t(maxGhostSamples) || lapMs > uint32_t(std::numeric_limits<int>::max())) {
        fail(error, QStringLiteral("its lap of %1 steps cannot be raced").arg(count));
        return std::nullopt;
    }
    // The subtraction cannot wrap, since the size was checked against the header above.
    if (uint64_t(length) != uint64_t(bytes.size()) - uint64_t(ghostHeaderSize)) {
        fail(error, QStringLiteral("its length says %1 bytes where there are %2")
                        .arg(length).arg(bytes.size() - ghostHeaderSize));
        return std::nullopt;
    }
    // Every number takes at least one byte.
    if (uint64_t(length) < uint64_t(count) * channels) {
        fail(error, QStringLiteral("it is too short for its %1 steps").arg(count));
        return std::nullopt;
    }
    const unsigned char *const payload = p + ghostHeaderSize;
    if (crc32Of(reinterpret_cast<const char *>(payload), length) != checksum) {
        fail(error, QStringLiteral("its checksum does not match"));
        return std::nullopt;
    }

    GhostLap lap;
    lap.track = track;
    lap.lapMs = int(lapMs);
    lap.samples.resize(count);
    const unsigned char *at = payload;
    const unsigned char *const end = payload + length;
    int64_t before[channels] = {};
    int64_t last[channels] = {};
    for (GhostSample &sample : lap.samples) {
        int32_t now[channels];
        for (int k = 0; k < channels; ++k) {
            uint64_t value = 0;
            int shift = 0;
            for (;;) {
                // Tested before every byte, so reading never passes the end. A number may take ten
                // bytes, the last at shift 63; an eleventh would shift beyond the width of 64
                // bits.
                if (at == end || shift > 63) {
                    fail(error, QStringLiteral("a number runs past its end"));
                    return std::nullopt;
                }
                const unsigned char byte = *at++;
                value |= uint64_t(byte & 0x7f) << shift;
                shift += 7;
                if (!(byte & 0x80))
                    break;
            }
            // Undoes the folding: 179 halves to 89, and its low bit set flips that to -90.
            const int64_t change = int64_t(value >> 1) ^ -int64_t(value & 1);
            if (change > largestChange || change < -largestChange) {
                fail(error, QStringLiteral("a number jumps beyond any truck's"));
                return std::nullopt;
            }
            // The encoder's formula solved for the value: after 100 and 110, a change of 1 gives
            // 220 - 100 + 1 = 121. Both earlier values are within int32 and the change is bounded,
            // so int64 holds the sum.
            const int64_t v = 2 * last[k] - before[k] + change;
            // Besides making the cast below exact, this keeps the next step's prediction within
            // bounds.
            if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
                fail(error, QStringLiteral("a number leaves its range"));
                return std::nullopt;
            }
            now[k] = int32_t(v);
            before[k] = last[k];
            last[k] = v;
        }
        sampleOf(now, sample);
        // A rotation is a unit quaternion: far from that length it is no rotation at all.
        double lengthSquared = 0;
        for (int32_t c : sample.rotation)
            lengthSquared += (c / rotationUnit) * (c / rotationUnit);
        // The band is on the squared length and leaves room for rounding. It also refuses an
        // all-zero rotation, which ghostChassis could not normalise.
        if (lengthSquared < 0.9 || lengthSquared > 1.1) {
            fail(error, QStringLiteral("a rotation is not one"));
            return std::nullopt;
        }
    }
    // The length matched the header, but the steps may still have used fewer bytes than it
    // promised.
    if (at != end) {
        fail(error, QStringLiteral("there are bytes after its last step"));
        return std::nullopt;
    }
    return lap;
}

// The common CRC-32, in its bit-reversed form with the register inverted at the start and the end.
// The table holds the effect of each byte value and is built once, on the first call. Empty input
// gives 0.
uint32_t crc32Of(const char *data, size_t size)
{
    static const auto table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ uint8_t(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}
