#pragma once

#include "core/base/TextEnum.h"

#include <QString>

#include <array>
#include <optional>

// The audio format of an audio-only download; its text is what the user sees.
enum class AudioFormat {
    Mp3,
    Best,
};

inline constexpr std::array<AudioFormat, 2> allAudioFormats{AudioFormat::Mp3, AudioFormat::Best};

// "mp3 (universal)", "best quality (m4a/opus)".
QString toString(AudioFormat format);


template <>
std::optional<AudioFormat> fromString<AudioFormat>(const QString &text);
