#pragma once

#include <QString>

#include <optional>
#include <string>

// Text from image metadata as exiv2 hands it over: bytes in no declared encoding. IPTC and EXIF
// texts are UTF-8 in current files and Latin-1 in many older ones. Pure; any thread.
namespace ExivText {

// The bytes as UTF-8 when they are valid UTF-8, otherwise as Latin-1; a trailing NUL is dropped.
QString decoded(const std::string &bytes);

// The text when there is some: a field that is present but empty counts as absent.
inline std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace ExivText
