#pragma once

#include <QByteArray>
#include <QString>

// The handset's accelerometer as its kernel driver shows it: one line of three integers,
// x, y and z, produced anew on every read.
extern const char accelerometerPath[];

// How much of the sensor's file a reading looks at. The driver's line is under twenty bytes;
// whatever else a file holds must not make a tick cost more than a normal line does.
constexpr int accelerometerLineLimit = 256;

// The first number of an accelerometer line: within its first accelerometerLineLimit bytes,
// the bytes up to the first NUL or line feed, searched anywhere for three runs of digits and
// minus signs separated by single spaces. The first number is the whole run that starts such
// a triple; the search costs one pass over the bytes. A line that does not match within the
// limit (so also a reading that only starts or ends beyond it), or a first run that is no
// integer ("1-2", "--3"), gives 0.
int tiltFromLine(const QByteArray &line);

// Reads the first accelerometerLineLimit bytes of the file at `path` once, without waiting
// for a writer, and stores the first number of its line in `accelX`. A file that does not
// exist, does not open or has nothing to read yet leaves `accelX` as it was, and gives false.
bool readAccelerometerFile(const QString &path, float &accelX);
