#pragma once

#include "core/records/HistoryEntry.h"

#include <QObject>
#include <QString>

#include <optional>

// The messages under the queue: the short "already in queue" notice, the banner for an address
// that was downloaded before (with its file, when found), and the one-time tagging back-fill note.
class BottomMessagesPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomMessagesPresenter)

public:
    // How long the short-lived messages stay; tests shorten them.
    struct Timings
    {
        int alreadyInQueueMs = 2000;
        int taggingMessageMs = 8000;
    };

    explicit BottomMessagesPresenter(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    void setTimings(const Timings &timings) { m_timings = timings; }

    QString duplicateMessage() const { return m_duplicateMessage; }
    std::optional<HistoryEntry> duplicateEntry() const { return m_duplicateEntry; }
    std::optional<QString> duplicateFilePath() const { return m_duplicateFilePath; }
    QString duplicateBannerText() const;
    QString taggingMessage() const { return m_taggingMessage; }

    void showAlreadyInQueue();
    void showDuplicate(const std::optional<HistoryEntry> &entry, const std::optional<QString> &path);
    // The address changed: a shown banner closes, its file stays for the next banner to replace.
    void closeDuplicate();
    void showTaggingComplete(int count);

    // The banner's buttons: show the file in its folder, download again, cancel.
    void revealDuplicate();
    void downloadAgain();
    void dismissDuplicate();

Q_SIGNALS:
    void changed();
    void revealFileRequested(const QString &path);
    // The user has seen the banner: the address is queued as it stands, without any check.
    void downloadAgainRequested();

private:
    Timings m_timings;
    QString m_duplicateMessage;
    std::optional<HistoryEntry> m_duplicateEntry;
    std::optional<QString> m_duplicateFilePath;
    QString m_taggingMessage;
};
