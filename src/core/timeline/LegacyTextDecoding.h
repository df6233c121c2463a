#pragma once

#include <QByteArray>
#include <QString>

// Text files written by programs that predate UTF-8 everywhere, as session exports from older
// systems are. Pure; any thread.
namespace LegacyTextDecoding {

// UTF-16 when the bytes begin with its byte-order mark or with an ASCII character and a zero
// byte (in either order); else UTF-8 when they are valid UTF-8; otherwise Windows-1252 when the
// text has CRLF line ends, else Mac Roman. A byte-order mark is dropped. Every byte sequence
// decodes.
QString decodeSessionText(const QByteArray &bytes);

QString fromWindows1252(const QByteArray &bytes);
QString fromMacRoman(const QByteArray &bytes);

} // namespace LegacyTextDecoding
