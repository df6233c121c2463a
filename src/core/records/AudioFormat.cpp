/*
 * Gives each audio format its display text, and finds a format by its text among allAudioFormats.
 */
#include "core/records/AudioFormat.h"

QString toString(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Mp3:
        return QStringLiteral("mp3 (universal)");
    case AudioFormat::Best:
        return QStringLiteral("best quality (m4a/opus)");
    }
    // Reached only by a value outside the enumerators; leaving out a default label lets the
    // compiler warn when a new format has no case.
    return {};
}

template <>
std::optional<AudioFormat> fromString<AudioFormat>(const QString &text)
{
    return caseWithText(allAudioFormats, text);
}
