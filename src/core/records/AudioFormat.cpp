#include "AudioFormat.h"

QString toString(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3:
        return QStringLiteral("mp3 (universal)");
    case AudioFormat::Best:
        return QStringLiteral("best quality (m4a/opus)");
    }
    return {};
}

template <>
std::optional<AudioFormat> fromString<AudioFormat>(const QString &text)
{
    for (const AudioFormat format : allAudioFormats) {
        if (toString(format) == text)
            return format;
    }
    return std::nullopt;
}
