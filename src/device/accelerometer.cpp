#include "device/accelerometer.h"

#include <QFile>
#include <QRegExp>

const char accelerometerPath[] = "/sys/class/i2c-adapter/i2c-3/3-001d/coord";

int tiltFromLine(const QByteArray &line)
{
    const int end = line.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? line : line.left(end));
    QRegExp pattern(QStringLiteral("([0-9-]+) ([0-9-]+) ([0-9-]+)"));
    pattern.indexIn(text, 0);
    return pattern.cap(1).toInt();
}

void readAccelerometerFile(const QString &path, float &accelX)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    accelX = float(tiltFromLine(file.readLine()));
    file.close();
}
