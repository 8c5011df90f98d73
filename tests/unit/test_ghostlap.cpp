// The ghost's lap as its file keeps it: the numbers of every step back exactly as written, a
// lap of two minutes in well under 300 KB, every damaged or foreign file refused with a
// reason, and the wheels placed from their kept state exactly where the physics library's
// vehicle places them.
#include "records/ghostlap.h"

#include <btBulletDynamicsCommon.h>

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A lap of `steps` steps of a truck driving round a circle of radius 80 at `speed`, leaning
// into it, its wheels rolling and its front wheels steered; `wobble` adds bumps of the road.
GhostLap circleLap(int steps, float speed, float wobble = 0.0f)
{
    GhostLap lap;
    lap.track = 1;
    // Multiplying before dividing keeps the milliseconds that whole-number division would lose:
    // 100 steps give 1666, not 1000.
    lap.lapMs = steps * 1000 / 60;
    for (int i = 0; i < steps; ++i) {
        const float t = i / 60.0f;
        // Distance over radius: at a speed of 20, one second on, the truck has turned 0.25 radians
        // about the centre.
        const float angle = speed * t / 80.0f;
        // A positive turn about y carries x towards -z, while the path runs from x towards +z, so
        // the angle is negated to keep the truck's z axis along its way round.
        const btQuaternion heading(btVector3(0, 1, 0), -angle);
        const btQuaternion lean(btVector3(0, 0, 1), 0.05f + wobble * std::sin(t * 7.0f));
        const btTransform chassis(heading * lean, btVector3(80 * std::cos(angle), 2 + wobble * std::sin(t * 3.0f),
                                                            80 * std::sin(angle)));
        const float suspension[4] = {0.4f + wobble * std::sin(t * 11), 0.41f, 0.39f, 0.4f};
        const float steering[4] = {0.1f + wobble * std::sin(t), 0.1f, 0, 0};
        // The wheels' radius is 0.5, and the roll is never wrapped to one turn: ten seconds at a
        // speed of 60 make 1200 radians.
        const float roll = speed * t / 0.5f;
        const float spin[4] = {roll, roll, roll * 1.01f, roll * 1.01f};
        // Each step is made with the one before it at hand, and the first gets null. The sample is
        // finished before push_back can move the storage that the pointer looks into.
        lap.samples.push_back(ghostSampleOf(chassis, suspension, steering, spin,
                                            lap.samples.empty() ? nullptr : &lap.samples.back()));
    }
    return lap;
}

// Writes the lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 00 00. The
// array must already reach four bytes past `at`.
void putU32(QByteArray &bytes, int at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

// A file with its payload changed and its length and checksum made to fit again, so only the
// reading of the numbers can find the fault.
QByteArray withPayload(const QByteArray &file, const QByteArray &payload)
{
    // The length goes at byte 20 and the checksum, taken over the payload alone, at byte 24. The
    // step count at byte 16 stays as it was, so a changed payload is still read for the old number
    // of steps.
    QByteArray out = file.left(ghostHeaderSize) + payload;
    putU32(out, 20, uint32_t(payload.size()));
    putU32(out, 24, crc32Of(payload.constData(), size_t(payload.size())));
    return out;
}

} // namespace

using FileChange = std::function<QByteArray(QByteArray)>;
// QFETCH and addColumn carry their values in QVariant, which takes these types only once they are
// declared, outside any namespace.
Q_DECLARE_METATYPE(FileChange)
Q_DECLARE_METATYPE(btTransform)

class GhostLapTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they stand here; one ending in _data is not a test but
    // fills the rows for the slot of the same name.
    void lapsReadBackExactly_data();
    void lapsReadBackExactly();
    void twoMinutesFitIn300KB();
    void keptPlacesAreCloseToTheTruck();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void wheelsArePlacedAsTheVehiclePlacesThem_data();
    void wheelsArePlacedAsTheVehiclePlacesThem();
    void checksumIsZlibs();
};

void GhostLapTest::lapsReadBackExactly_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("wobble");
    QTest::newRow("one step") << 1 << 0.0f << 0.0f;
    QTest::newRow("standing still") << 200 << 0.0f << 0.0f;
    QTest::newRow("cruising") << 600 << 15.0f << 0.0f;
    QTest::newRow("flat out on a bumpy road") << 600 << 60.0f << 0.3f;
    QTest::newRow("ten minutes, the longest kept") << maxGhostSamples << 20.0f << 0.1f;
}

// Compares the samples as ghostSampleOf made them, not the floats they came from, so equality can
// be exact. A failed QVERIFY2 returns at once, which keeps the lines below from reading an empty
// optional.
void GhostLapTest::lapsReadBackExactly()
{
    QFETCH(int, steps);
    QFETCH(float, speed);
    QFETCH(float, wobble);
    const GhostLap lap = circleLap(steps, speed, wobble);
    const QByteArray file = encodeGhost(lap);
    QString error;
    const std::optional<GhostLap> back = decodeGhost(file, 1, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->track, 1);
    QCOMPARE(back->lapMs, lap.lapMs);
    QCOMPARE(back->samples.size(), lap.samples.size());
    QVERIFY(back->samples == lap.samples);
}

void GhostLapTest::twoMinutesFitIn300KB()
{
    // 7200 steps at 60 a second. The limit of 307200 bytes leaves some 42 bytes a step, header
    // included.
    const int size = encodeGhost(circleLap(2 * 60 * 60, 30.0f, 0.3f)).size();
    qInfo("a bumpy two-minute lap at 30 units a second: %d bytes", size);
    QVERIFY2(size <= 300 * 1024, qPrintable(QString::number(size)));
}

// What the ghost draws is within a millimetre and a ten-thousandth of a turn of the truck's
// own place, and a rotation flipped to -q between two steps is kept as the same turn.
void GhostLapTest::keptPlacesAreCloseToTheTruck()
{
    // One array stands in for suspension, steering and spin, since only the chassis is looked at
    // here.
    const float wheels[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    const btTransform first(btQuaternion(btVector3(1, 2, 3).normalized(), 1.0f), btVector3(-123.4567f, 3.21f, 98.7654f));
    const GhostSample a = ghostSampleOf(first, wheels, wheels, wheels, nullptr);
    const btTransform back = ghostChassis(a);
    QVERIFY((back.getOrigin() - first.getOrigin()).length() < 0.001f);
    // The dot product is the cosine of half the angle between the two rotations, and its sign is
    // dropped because q and -q are the same turn.
    QVERIFY(std::abs(back.getRotation().dot(first.getRotation())) > 1 - 1e-7f);

    btTransform flipped = first;
    flipped.setRotation(-first.getRotation());
    const GhostSample b = ghostSampleOf(flipped, wheels, wheels, wheels, &a);
    QVERIFY(a.rotation == b.rotation);
}

void GhostLapTest::damagedFilesAreRefused_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<int>("track");
    // Every row starts from the same good lap of track 1; a row that asks for another track gives
    // it as the last argument.
    const auto row = [](const char *name, FileChange change, int track = 1) {
        QTest::newRow(name) << change << track;
    };
    row("empty", [](QByteArray) { return QByteArray(); });
    row("half a header", [](QByteArray f) { return f.left(ghostHeaderSize / 2); });
    row("header alone", [](QByteArray f) { return f.left(ghostHeaderSize); });
    row("not a ghost", [](QByteArray f) { f[0] = 'X'; return f; });
    row("another version", [](QByteArray f) { f[8] = 2; return f; });
    row("another track", [](QByteArray f) { return f; }, 2);
    // The checksum covers the payload alone, so a changed count leaves it matching and the count
    // itself has to be refused.
    row("no steps", [](QByteArray f) { putU32(f, 16, 0); return f; });
    row("more steps than a lap may have", [](QByteArray f) { putU32(f, 16, maxGhostSamples + 1); return f; });
    // Whole-number division makes this 3333 steps, against the 100 the payload was written for.
    row("more steps than bytes", [](QByteArray f) { putU32(f, 16, 100000 / 30); return f; });
    // The whole file's size is too long for the payload by exactly the header.
    row("length too long", [](QByteArray f) { putU32(f, 20, uint32_t(f.size())); return f; });
    // Read as a signed 32-bit number this is -1, and adding the header's size in 32 bits would
    // wrap round to a small length.
    row("length of four gigabytes", [](QByteArray f) { putU32(f, 20, 0xffffffffu); return f; });
    row("last byte cut", [](QByteArray f) { f.chop(1); return f; });
    // Flipping a bit changes the byte whatever it held, which writing a fixed value would not
    // ensure.
    row("one byte changed", [](QByteArray f) { f[f.size() / 2] = char(f[f.size() / 2] ^ 0x10); return f; });
    row("checksum changed", [](QByteArray f) { f[24] = char(f[24] ^ 1); return f; });
    row("a byte after the last step", [](QByteArray f) {
        return withPayload(f, f.mid(ghostHeaderSize) + '\0');
    });
    row("last number runs past the end", [](QByteArray f) {
        QByteArray payload = f.mid(ghostHeaderSize);
        // The top bit says that another byte follows, and here none does.
        payload[payload.size() - 1] = char(0x80);
        return withPayload(f, payload);
    });
    row("a number of eleven bytes", [](QByteArray f) {
        // Seven bits a byte fill 64 bits within ten bytes, so an eleventh can belong to no number.
        return withPayload(f, QByteArray(10, char(0xff)) + '\x01' + f.mid(ghostHeaderSize + 1));
    });
    row("a jump across the world", [](QByteArray f) {
        return withPayload(f, QByteArray("\xfe\xff\xff\xff\xff\xff\xff\x7f", 8) + f.mid(ghostHeaderSize + 1));
    });
    row("a rotation of zero length", [](QByteArray f) {
        // The file handed to a change is still whole, so the result is used unchecked and no
        // reason is asked for. Encoding again gives the zero rotation a fitting length and
        // checksum.
        GhostLap lap = *decodeGhost(f, 1, nullptr);
        lap.samples[5].rotation = {0, 0, 0, 0};
        return encodeGhost(lap);
    });
}

void GhostLapTest::damagedFilesAreRefused()
{
    QFETCH(FileChange, change);
    QFETCH(int, track);
    const QByteArray file = change(encodeGhost(circleLap(100, 20.0f, 0.2f)));
    QString error;
    QVERIFY(!decodeGhost(file, track, &error));
    QVERIFY(!error.isEmpty());
    // The reason is printed, not compared: the log shows which check refused each row.
    qInfo("%s", qPrintable(error));
}

void GhostLapTest::wheelsArePlacedAsTheVehiclePlacesThem_data()
{
    QTest::addColumn<btTransform>("chassis");
    QTest::addColumn<float>("steering");
    QTest::addColumn<float>("spin");
    QTest::addColumn<float>("suspension");
    QTest::newRow("level at the origin") << btTransform::getIdentity() << 0.0f << 0.0f << 0.4f;
    QTest::newRow("steered and rolled") << btTransform(btQuaternion(btVector3(0, 1, 0), 2.0f), btVector3(-40, 3, -65))
                                        << 0.3f << 12.5f << 0.35f;
    QTest::newRow("tipped on a slope") << btTransform(btQuaternion(btVector3(1, 0.2f, 0.4f).normalized(), 0.7f),
                                                      btVector3(100, -2, 80))
                                       << -0.25f << -3.0f << 0.5f;
    // Spin far beyond one turn and a suspension pressed to nothing are the ends of what the
    // placing must bear.
    QTest::newRow("upside down") << btTransform(btQuaternion(btVector3(0, 0, 1), 3.1f), btVector3(5, 10, 5))
                                 << 0.1f << 1000.0f << 0.0f;
}

void GhostLapTest::wheelsArePlacedAsTheVehiclePlacesThem()
{
    QFETCH(btTransform, chassis);
    QFETCH(float, steering);
    QFETCH(float, spin);
    QFETCH(float, suspension);

    // The game's truck: its chassis, a vehicle with its four wheels, no world around it.
    btBoxShape box(btVector3(1, 0.5f, 2));
    // The body takes its starting place from the motion state, and updateWheelTransform below
    // reads the chassis from there too when asked for the interpolated one. Box, motion state and
    // body are held by pointer, so they must outlive the vehicle.
    btDefaultMotionState motion(chassis);
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(900, &motion, &box, btVector3(1, 1, 1)));
    btRaycastVehicle::btVehicleTuning tuning;
    // No raycaster is needed, because updateWheelTransform casts no rays; updateVehicle would need
    // one.
    btRaycastVehicle vehicle(tuning, &body, nullptr);
    // Right is x, up is y and forward is z, as the mounts below are laid out, the front pair
    // first.
    vehicle.setCoordinateSystem(0, 1, 2);
    const btVector3 mounts[4] = {{0.8f, 0.6f, 0.7f}, {-0.8f, 0.6f, 0.7f}, {-0.8f, 0.6f, -1.0f}, {0.8f, 0.6f, -1.0f}};
    for (int i = 0; i < 4; ++i) {
        vehicle.addWheel(mounts[i], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.4f, 0.5f, tuning, i < 2);
        btWheelInfo &wheel = vehicle.getWheelInfo(i);
        // The state is written straight into the wheel after addWheel, which sets up the wheel
        // afresh, and before the update that turns it into a place.
        wheel.m_raycastInfo.m_suspensionLength = suspension;
        wheel.m_steering = steering;
        wheel.m_rotation = spin;
        vehicle.updateWheelTransform(i, true);
        const btTransform expected = wheel.m_worldTransform;
        // The mount is in the chassis's own space, so ghostWheelPlace has to apply the chassis
        // transform itself.
        const WheelMount mount{wheel.m_chassisConnectionPointCS, wheel.m_wheelDirectionCS, wheel.m_wheelAxleCS};
        const btTransform placed = ghostWheelPlace(chassis, mount, suspension, steering, spin);
        QVERIFY2((placed.getOrigin() - expected.getOrigin()).length() < 1e-5f, qPrintable(QString::number(i)));
        // Comparing the rows of the matrices checks the whole orientation without the two signs a
        // quaternion may have.
        for (int r = 0; r < 3; ++r)
            QVERIFY((placed.getBasis()[r] - expected.getBasis()[r]).length() < 1e-5f);
    }
}

void GhostLapTest::checksumIsZlibs()
{
    // Lengths are given outright, so the closing zero of each string stays out of the sum; no
    // bytes at all give 0.
    QCOMPARE(crc32Of("", 0), 0u);
    QCOMPARE(crc32Of("123456789", 9), 0xCBF43926u);
    QCOMPARE(crc32Of("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

QTEST_GUILESS_MAIN(GhostLapTest)
#include "test_ghostlap.moc"
