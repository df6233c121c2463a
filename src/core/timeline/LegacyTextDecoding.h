#pragma once

#include <QByteArray>
#include <QString>

// Text files written by programs that predate UTF-8 everywhere, as session exports from older
// systems are. Pure; any thread.
namespace LegacyTextDecoding {

// UTF-8 (a byte-order mark dropped) when the bytes are valid UTF-8; otherwise Windows-1252 when
// the text has CRLF line ends, else Mac Roman. Every byte sequence decodes.
QString decodeSessionText(const QByteArray &bytes);

QString fromWindows1252(const QByteArray &bytes);
QString fromMacRoman(const QByteArray &bytes);

} // namespace LegacyTextDecoding
