#pragma once

#include "core/base/RedownloadBatchInfo.h"

#include <QObject>
#include <QStringList>

#include <functional>

// App-wide notifications of what happened to the library, the downloads and the queue: one signal
// per notification. Which window shows what is the window navigator's business, not the bus's.
// The post functions may be called from any thread; the signal is always emitted on the GUI thread.
class AppBus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBus)

public:
    static AppBus &shared();

    void postOpenURL(const QString &url);                                 // "CorvantisOpenURL"
    void postRedownloadBatch(const RedownloadBatchInfo &info);            // "CorvantisRedownloadBatch"
    void postRetryFailedDownload(const QString &url);                     // "retryFailedDownload"
    void postDownloadComplete();                                          // "downloadComplete"
    void postDebugInjectError(const QString &label, const QString &raw);  // "CorvantisDebugInjectError"
    void postDebugClearError(const QString &label);                       // "CorvantisDebugClearError"
    void postDebugClearAll();                                             // "CorvantisDebugClearAll"
    void postMetadataTaggingComplete(int count);                          // "metadataTaggingComplete"

Q_SIGNALS:
    void openURL(const QString &url);
    void redownloadBatch(const RedownloadBatchInfo &info);
    void retryFailedDownload(const QString &url);
    void downloadComplete();
    void debugInjectError(const QString &label, const QString &raw);
    void debugClearError(const QString &label);
    void debugClearAll();
    void metadataTaggingComplete(int count);

private:
    AppBus();
    void onGuiThread(std::function<void()> emitter);
};
