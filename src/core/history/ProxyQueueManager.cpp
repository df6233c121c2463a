#include "ProxyQueueManager.h"

#include <QDir>
#include <QFileInfo>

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

QStringList findExistingProxies(const QString &sourceFile, const QString &libraryFolder)
{
    const QDir proxies(QDir(libraryFolder).filePath(QStringLiteral("_proxies")));
    const QString base = QFileInfo(sourceFile).completeBaseName();
    QStringList found;
    for (const char *tier : {"draft", "standard", "high"}) {
        for (const char *extension : {"mp4", "flac", "mp3"}) {
            const QString path = proxies.filePath(
                QStringLiteral("%1_proxy_%2.%3").arg(base, QLatin1String(tier), QLatin1String(extension)));
            if (QFileInfo::exists(path))
                found.append(path);
        }
    }
    return found;
}

} // namespace ProxyQueueManager
