#pragma once

#include <QByteArray>
#include <QString>

// The one SHA-256 routine of Corvantis: tool pins, the download log's sha256 column, image
// downloads and adoption all format their checksums here, as 64 lower-case hex digits.
namespace FileDigest {

// Streams the file in large blocks; empty text when the file cannot be opened or read to its end.
QString sha256Hex(const QString &path);
QString sha256Hex(const QByteArray &data);

} // namespace FileDigest
