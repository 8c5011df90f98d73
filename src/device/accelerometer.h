#pragma once

#include <QByteArray>
#include <QString>

// The handset's accelerometer as its kernel driver shows it: one line of three integers,
// x, y and z, produced anew on every read.
extern const char accelerometerPath[];

// The first number of an accelerometer line: the bytes up to the first NUL, searched
// anywhere for three runs of digits and minus signs separated by single spaces. A line that
// does not match, or a first run that is no integer ("1-2", "--3"), gives 0.
int tiltFromLine(const QByteArray &line);

// Reads the file at `path` once and stores its first number in `accelX`. A file that does not
// exist or does not open leaves `accelX` as it was.
void readAccelerometerFile(const QString &path, float &accelX);
