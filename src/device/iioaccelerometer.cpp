#include "device/iioaccelerometer.h"

#include "device/boundedread.h"

#include <QDir>
#include <QFile>

#include <cmath>

const char iioDevicesPath[] = "/sys/bus/iio/devices";

QString iioDevicesFolder()
{
    const QString chosen = qEnvironmentVariable("TARVOLA_IIO_DEVICES");
    return chosen.isEmpty() ? QString::fromLatin1(iioDevicesPath) : chosen;
}

std::optional<double> iioNumber(const QByteArray &text)
{
    const QByteArray number = text.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    // The kernel writes plain decimals; the toolkit would also take "inf", "nan" and
    // exponents, and no sensor means those.
    for (char c : number)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'))
            return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Matrix3> mountMatrixFromText(const QByteArray &text)
{
    const QList<QByteArray> rows = text.trimmed().split(';');
    if (rows.size() != 3)
        return std::nullopt;
    Matrix3 matrix{};
    for (int row = 0; row < 3; ++row) {
        const QList<QByteArray> cells = rows[row].split(',');
        if (cells.size() != 3)
            return std::nullopt;
        for (int column = 0; column < 3; ++column) {
            const std::optional<double> cell = iioNumber(cells[column]);
            if (!cell)
                return std::nullopt;
            matrix[size_t(3 * row + column)] = *cell;
        }
    }
    return matrix;
}

double axisMilliG(double raw, double offset, double scale)
{
    return (raw + offset) * scale / standardGravity * 1000.0;
}

Vector3 inDeviceFrame(const Matrix3 &mount, const Vector3 &sensor)
{
    Vector3 device{};
    for (size_t row = 0; row < 3; ++row)
        device[row] = mount[3 * row] * sensor[0] + mount[3 * row + 1] * sensor[1] + mount[3 * row + 2] * sensor[2];
    return device;
}

namespace {

// The pull towards the screen's lower edge when it is held so.
double pullDown(const Vector3 &device, Holding holding)
{
    switch (holding) {
    case Holding::Upright: return -device[1];
    case Holding::UpsideDown: return device[1];
    case Holding::TopLeft: return -device[0];
    case Holding::TopRight: return device[0];
    }
    return 0.0;
}

// tan 60°: another edge is lower once the screen has turned 60° from the way it is held.
const double turnRatio = 1.7320508;
const double leastPull = 500.0;

// One attribute's text, read with at most one read of iioAttributeLimit bytes, without
// waiting for a writer. None when it is missing, has nothing to read or fills the whole
// read: a value cut short is no value.
std::optional<QByteArray> readText(const QString &path)
{
    const std::optional<QByteArray> text = readOnce(path, iioAttributeLimit);
    if (!text || text->size() >= iioAttributeLimit)
        return std::nullopt;
    return text;
}

std::optional<double> readNumber(const QString &path)
{
    const std::optional<QByteArray> text = readText(path);
    return text ? iioNumber(*text) : std::nullopt;
}

// A calibration attribute of one axis: its own file, else the one shared by all axes,
// else `fallback`. False when the file there does not read as a number.
bool readCalibration(const QDir &device, const char *axis, const char *kind, double fallback, double &value)
{
    for (const QString &name : {QStringLiteral("in_accel_%1_%2").arg(QLatin1String(axis), QLatin1String(kind)),
                                QStringLiteral("in_accel_%1").arg(QLatin1String(kind))}) {
        const QString path = device.filePath(name);
        if (!QFile::exists(path))
            continue;
        const std::optional<double> number = readNumber(path);
        if (!number)
            return false;
        value = *number;
        return true;
    }
    value = fallback;
    return true;
}

const char *const axes[3] = {"x", "y", "z"};

} // namespace

Holding holdingAfter(const Vector3 &device, Holding previous)
{
    Holding lowest = previous;
    for (Holding holding : {Holding::Upright, Holding::UpsideDown, Holding::TopLeft, Holding::TopRight})
        if (pullDown(device, holding) > pullDown(device, lowest))
            lowest = holding;
    const double pull = pullDown(device, lowest);
    if (lowest != previous && pull >= leastPull && pull > turnRatio * pullDown(device, previous))
        return lowest;
    return previous;
}

float handsetTilt(const Vector3 &device, Holding holding)
{
    switch (holding) {
    case Holding::Upright: return float(device[0]);
    case Holding::UpsideDown: return float(-device[0]);
    case Holding::TopLeft: return float(-device[1]);
    case Holding::TopRight: return float(device[1]);
    }
    return 0.0f;
}

std::unique_ptr<IioAccelerometer> IioAccelerometer::find(const QString &devicesFolder)
{
    const QDir devices(devicesFolder);
    for (const QString &entry : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir device(devices.filePath(entry));
        const bool named = readText(device.filePath("name")).value_or(QByteArray()).contains("accel");
        if (!named && !QFile::exists(device.filePath("in_accel_x_raw")))
            continue;
        if (!QFile::exists(device.filePath("in_accel_x_raw")) || !QFile::exists(device.filePath("in_accel_y_raw")))
            continue;
        if (readText(device.filePath("label")).value_or(QByteArray()).trimmed() == "accel-base")
            continue;

        auto found = std::make_unique<IioAccelerometer>();
        found->device = device.path();
        bool readable = true;
        for (int axis = 0; axis < 3; ++axis) {
            const QString raw = device.filePath(QStringLiteral("in_accel_%1_raw").arg(QLatin1String(axes[axis])));
            if (QFile::exists(raw))
                found->rawPaths[axis] = raw;
            readable = readable && readCalibration(device, axes[axis], "scale", 1.0, found->scale[size_t(axis)]);
            readable = readable && readCalibration(device, axes[axis], "offset", 0.0, found->offset[size_t(axis)]);
        }
        if (!readable)
            continue;
        // The matrix may be the accelerometer's own, the input channels' or the device's.
        for (const char *name : {"in_accel_mount_matrix", "in_mount_matrix", "mount_matrix"}) {
            const QString path = device.filePath(QLatin1String(name));
            if (!QFile::exists(path))
                continue;
            const std::optional<Matrix3> mount = mountMatrixFromText(readText(path).value_or(QByteArray()));
            readable = mount.has_value();
            found->mount = mount.value_or(identityMatrix);
            break;
        }
        if (readable)
            return found;
    }
    return nullptr;
}

bool IioAccelerometer::read(float &accelX)
{
    Vector3 sensor{};
    for (int axis = 0; axis < 3; ++axis) {
        if (rawPaths[axis].isEmpty())
            continue;
        const std::optional<double> raw = readNumber(rawPaths[axis]);
        if (!raw)
            return false;
        sensor[size_t(axis)] = axisMilliG(*raw, offset[size_t(axis)], scale[size_t(axis)]);
    }
    const Vector3 screen = inDeviceFrame(mount, sensor);
    held = holdingAfter(screen, held);
    accelX = handsetTilt(screen, held);
    return true;
}
