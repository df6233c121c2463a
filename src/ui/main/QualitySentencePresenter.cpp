/*
 * Stores the quality choice and the popover flag, and signals only when a value really changes.
 */
#include "ui/main/QualitySentencePresenter.h"

void QualitySentencePresenter::chooseQuality(const QString &menuEntry)
{
    // Choosing the current entry again, or an unknown text, leaves the copy equal and sends
    // nothing.
    const QualitySelection before = m_quality;
    m_quality.choose(menuEntry);
    if (!(m_quality == before))
        Q_EMIT qualityChanged();
}

void QualitySentencePresenter::setShowDownloadInfo(bool shown)
{
    if (m_showDownloadInfo == shown)
        return;
    m_showDownloadInfo = shown;
    Q_EMIT showDownloadInfoChanged(shown);
}
