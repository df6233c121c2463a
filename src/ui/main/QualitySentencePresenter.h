#pragma once

#include "ui/main/QualitySelection.h"

#include <QObject>

// The quality sentence's state: what the next download gets, and whether its information popover
// is open. The choice stays across downloads.
class QualitySentencePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QualitySentencePresenter)

public:
    explicit QualitySentencePresenter(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    const QualitySelection &quality() const { return m_quality; }
    void chooseQuality(const QString &menuEntry);
    bool showDownloadInfo() const { return m_showDownloadInfo; }
    void setShowDownloadInfo(bool shown);

Q_SIGNALS:
    void qualityChanged();
    void showDownloadInfoChanged(bool shown);

private:
    QualitySelection m_quality;
    bool m_showDownloadInfo = false;
};
