#pragma once

// Industrial I/O devices made in a folder of the test's own, as the kernel lists them under
// /sys/bus/iio/devices: each device a folder of attribute files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>;
using Devices = std::map<QString, Files>;  // by folder name

// One scale that makes a raw count one milli-g.
const QByteArray milliGScale = "0.00980665\n";

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A folder of devices as /sys/bus/iio/devices lists them, each a folder of attribute files.
void writeDevices(const QString &folder, const Devices &devices)
{
    QDir(folder).removeRecursively();
    for (const auto &[device, files] : devices) {
        QVERIFY(QDir().mkpath(folder + "/" + device));
        for (const auto &[name, content] : files)
            writeFile(folder + "/" + device + "/" + name, content);
    }
}

// A sensor's three raw axes, in milli-g with milliGScale.
Files raws(int x, int y, int z)
{
    return {{"in_accel_x_raw", QByteArray::number(x) + "\n"},
            {"in_accel_y_raw", QByteArray::number(y) + "\n"},
            {"in_accel_z_raw", QByteArray::number(z) + "\n"}};
}

Files with(Files files, const Files &more)
{
    for (const auto &[name, content] : more)
        files[name] = content;
    return files;
}

// An accelerometer that reads milli-g: a phone's or tablet's with one scale for all axes.
Files accelerometer(int x, int y, int z)
{
    return with(raws(x, y, z), {{"name", "test-accel\n"}, {"in_accel_scale", milliGScale}});
}

// The devices' folder of a test, set for the races it opens and put back after it.
struct DevicesFolder
{
    explicit DevicesFolder(const QString &folder) : previous(qgetenv("TARVOLA_IIO_DEVICES"))
    {
        qputenv("TARVOLA_IIO_DEVICES", folder.toLocal8Bit());
    }
    ~DevicesFolder() { qputenv("TARVOLA_IIO_DEVICES", previous); }
    QByteArray previous;
};

} // namespace
