#include "ProxyQueueManager.h"

#include "tools/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QPointer>

namespace ProxyQueueManager {

namespace {

struct Registry
{
    QMutex mutex;
    QList<QPointer<ProcessRunner>> runners;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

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

QFuture<std::optional<QString>> generate(const QString &source, const QString &tier, Format format,
                                         ProgressHandler progressHandler, ProcessRef processRef)
{
    Q_UNUSED(source);
    Q_UNUSED(tier);
    Q_UNUSED(format);
    Q_UNUSED(progressHandler);
    Q_UNUSED(processRef);
    return QtFuture::makeReadyFuture(std::optional<QString>());
}

void registerJob(ProcessRunner *runner)
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    shared.runners.removeAll(nullptr);
    if (runner && !shared.runners.contains(runner))
        shared.runners.append(runner);
}

void unregisterJob(ProcessRunner *runner)
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    shared.runners.removeAll(runner);
    shared.runners.removeAll(nullptr);
}

void terminateAll()
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    for (const QPointer<ProcessRunner> &runner : std::as_const(shared.runners)) {
        if (runner)
            runner->cancel();
    }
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
