#include "core/base/AppBus.h"

#include <QCoreApplication>
#include <QThread>

AppBus &AppBus::shared()
{
    static AppBus *instance = new AppBus;
    return *instance;
}

AppBus::AppBus()
{
    qRegisterMetaType<RedownloadBatchInfo>();
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void AppBus::onGuiThread(std::function<void()> emitter)
{
    if (QThread::currentThread() == thread())
        emitter();
    else
        QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void AppBus::postOpenURL(const QString &url)
{
    onGuiThread([this, url] { Q_EMIT openURL(url); });
}

void AppBus::postRedownloadBatch(const RedownloadBatchInfo &info)
{
    onGuiThread([this, info] { Q_EMIT redownloadBatch(info); });
}

void AppBus::postRetryFailedDownload(const QString &url)
{
    onGuiThread([this, url] { Q_EMIT retryFailedDownload(url); });
}

void AppBus::postDownloadComplete()
{
    onGuiThread([this] { Q_EMIT downloadComplete(); });
}

void AppBus::postDebugInjectError(const QString &label, const QString &raw)
{
    onGuiThread([this, label, raw] { Q_EMIT debugInjectError(label, raw); });
}

void AppBus::postDebugClearError(const QString &label)
{
    onGuiThread([this, label] { Q_EMIT debugClearError(label); });
}

void AppBus::postDebugClearAll()
{
    onGuiThread([this] { Q_EMIT debugClearAll(); });
}

void AppBus::postMetadataTaggingComplete(int count)
{
    onGuiThread([this, count] { Q_EMIT metadataTaggingComplete(count); });
}
