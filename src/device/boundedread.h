#pragma once

// Reads of files that someone else produces: a sensor's driver, or a file the player names.
// They are opened without waiting for a writer (a named pipe in the place of a sensor file
// would otherwise hold the reader until one came) and read within a limit.
#include <QByteArray>
#include <QString>

#include <optional>

// One read of at most `limit` bytes. None when the file does not open or the read fails,
// also when there is nothing to read yet (a pipe without data). A sensor's attribute is
// produced whole by one read.
std::optional<QByteArray> readOnce(const QString &path, int limit);

// The whole of a regular file of at most `limit` bytes. None for anything else: a pipe, a
// device, a folder, a file that does not open or that is longer.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit);
