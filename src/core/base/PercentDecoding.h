#pragma once

#include <QString>

#include <optional>

// Percent-escapes as timelines write them into file addresses and pages into image addresses.
namespace PercentDecoding {

// The text with every "%XY" escape decoded as UTF-8; nothing when an escape is malformed or the
// bytes are not valid UTF-8. A plus sign stays a plus sign.
std::optional<QString> decoded(const QString &text);
// decoded(text), else the text as written.
QString decodedOrAsWritten(const QString &text);

} // namespace PercentDecoding
