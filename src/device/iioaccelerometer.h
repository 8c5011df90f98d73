#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// Accelerometers of the kernel's Industrial I/O subsystem, as today's Linux phones, tablets
// and convertible laptops have them, turned into the handset's tilt reading.
//
// Both the handset's sensor line and the readings Linux desktops take from these devices
// give the pull of gravity in the screen's own axes: x to the right, y to the top, z out of
// the screen, so that a screen held upright reads y of about −1 g (the handset's line for
// it is "-18 -990 54"). The handset is held in landscape, its natural way; a phone is
// natural in portrait and is turned a quarter to either side to race, a tablet may be held
// upside down. The reading therefore follows the way the screen is held: the handset's x is
// the screen's axis across, pointing to the right of the player, in milli-g.

// Where the kernel lists its Industrial I/O devices.
extern const char iioDevicesPath[];

// The folder searched for an accelerometer: TARVOLA_IIO_DEVICES when set and not empty,
// otherwise iioDevicesPath.
QString iioDevicesFolder();

// Standard gravity, in m/s²: the devices read in m/s², the handset in thousandths of it.
constexpr double standardGravity = 9.80665;

// How much of an attribute file a reading looks at. A number or a matrix is far shorter;
// a file that fills all of it holds neither.
constexpr int iioAttributeLimit = 256;

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<double, 9>;  // row by row

// A number as a sysfs attribute shows it ("-512\n", "0.009576"): blanks around it allowed,
// nothing else. None for an empty text, other text or a number that is not finite.
std::optional<double> iioNumber(const QByteArray &text);

// A mount matrix as the kernel shows it: "x1, y1, z1; x2, y2, z2; x3, y3, z3", three rows of
// three numbers. Row i says how the device's axis i is made of the sensor chip's axes.
std::optional<Matrix3> mountMatrixFromText(const QByteArray &text);

constexpr Matrix3 identityMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// One axis in milli-g: (raw + offset) × scale gives m/s², as the kernel defines it.
double axisMilliG(double raw, double offset, double scale);

// A reading of the sensor chip turned into the device's frame by its mount matrix.
Vector3 inDeviceFrame(const Matrix3 &mount, const Vector3 &sensor);

// How the screen is held, named by where the device's top points: up (its natural way),
// down, to the player's left or to the player's right. A phone races in one of the last two.
enum class Holding { Upright, UpsideDown, TopLeft, TopRight };

// The way the screen is held after a reading (in milli-g, in the device's frame) that
// followed `previous`. The screen's lower edge is the one gravity pulls most; the holding
// only changes when another edge is clearly lower (by more than 60° of turn, and at least
// half a g of pull along the screen), so that a steering tilt, however far, never turns it
// round, and a screen lying flat keeps the way it was held.
Holding holdingAfter(const Vector3 &device, Holding previous);

// The handset's reading for a screen held so: the pull along the screen's axis across,
// positive towards the player's right, in milli-g.
float handsetTilt(const Vector3 &device, Holding holding);

// One accelerometer, found once when a race starts and read on every tick.
class IioAccelerometer
{
public:
    // The first device in `devicesFolder`, in name order, whose `name` says it is an
    // accelerometer or that has in_accel_x_raw, and that can be read: both in_accel_x_raw
    // and in_accel_y_raw (a missing z counts as 0), and its scales, offsets and mount
    // matrix (when present) readable as numbers. A base accelerometer of a convertible
    // (label "accel-base") is passed over: it does not turn with the screen. Scales,
    // offsets and matrix are read here, once; only the raw values are read on each tick.
    static std::unique_ptr<IioAccelerometer> find(const QString &devicesFolder);

    // Reads the three axes and stores the handset's reading in `accelX`. A device that has
    // gone or an axis that does not read as a number leaves `accelX` as it was, and gives
    // false.
    bool read(float &accelX);

    const QString &folder() const { return device; }
    Holding holding() const { return held; }

private:
    QString device;
    Matrix3 mount = identityMatrix;
    Vector3 scale = {1, 1, 1};
    Vector3 offset = {0, 0, 0};
    QString rawPaths[3];  // empty for a missing z
    Holding held = Holding::Upright;
};
