// The failed-downloads section's actions of the history tab.
#include "HistoryTabModel.h"

#include "base/AppBus.h"
#include "records/FailedDownloadStore.h"
#include "tools/DownloadErrorClassifier.h"

void HistoryTabModel::reloadFailed()
{
    m_failed = FailedDownloadStore::load();
    Q_EMIT failedChanged();
}

void HistoryTabModel::toggleShowFailed()
{
    m_showFailed = !m_showFailed;
    Q_EMIT failedChanged();
}

void HistoryTabModel::dismissFailed(const QString &url)
{
    FailedDownloadStore::remove(url);
    reloadFailed();
}

void HistoryTabModel::retryFailed(const QString &url)
{
    // The record leaves the store before the main window queues the address again.
    dismissFailed(url);
    AppBus::shared().postRetryFailedDownload(url);
}

void HistoryTabModel::clearAllFailed()
{
    FailedDownloadStore::clearAll();
    m_failed.clear();
    Q_EMIT failedChanged();
}

void HistoryTabModel::showHelpFor(const FailedDownload &record)
{
    Q_EMIT helpRequested(classifyDownloadError(record.error).faqAnchor);
}

QString HistoryTabModel::failedTitle(qsizetype count)
{
    return QStringLiteral("failed (%1)").arg(count);
}
