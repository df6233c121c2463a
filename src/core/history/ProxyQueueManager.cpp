#include "ProxyQueueManager.h"

namespace ProxyQueueManager {

QString formatText(Format format)
{
    switch (format) {
    case Format::VideoHigh:
        return QStringLiteral("video high");
    case Format::VideoDefault:
        return QStringLiteral("video default");
    case Format::VideoLow:
        return QStringLiteral("video low");
    case Format::AudioHigh:
        return QStringLiteral("audio high");
    case Format::AudioStandard:
        return QStringLiteral("audio standard");
    }
    return {};
}

std::optional<Format> formatFromText(const QString &text)
{
    for (Format format : allFormats) {
        if (formatText(format) == text)
            return format;
    }
    return std::nullopt;
}

void terminateAll()
{
    // No proxy job can be started yet, so there is nothing to stop.
}

} // namespace ProxyQueueManager
