#pragma once

#include <QFile>
#include <QString>

// Opening a file that a user or a timeline names, for reading, only when it is a regular file: a
// FIFO, a device or a socket could keep a read waiting for good, so it is refused before any read.
// Any thread.
namespace RegularFile {

// Opens `path` into `file` read-only. False, leaving `file` closed, when it cannot be opened or is
// not a regular file (a link is followed to what it names). The check is made on the open file,
// so nothing can be swapped in between.
bool openForReading(QFile &file, const QString &path);

} // namespace RegularFile
