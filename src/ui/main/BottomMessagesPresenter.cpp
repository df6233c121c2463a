/*
 * Holds the texts and the duplicate entry that the message area displays, and emits changed after
 * altering them. Two messages clear themselves by timer, while the banner stays until a button or
 * an address change dismisses it. Requests to reveal a file or download again leave as signals for
 * others to carry out.
 */
#include "ui/main/BottomMessagesPresenter.h"

#include "ui/main/DownloadDecision.h"

#include <QTimer>

QString BottomMessagesPresenter::duplicateBannerText() const
{
    if (!m_duplicateEntry)
        return {};
    // The :: reaches the free function that this method's own name hides.
    return ::duplicateBannerText(*m_duplicateEntry, m_duplicateFilePath.has_value());
}

void BottomMessagesPresenter::showAlreadyInQueue()
{
    m_duplicateMessage = QStringLiteral("already in queue");
    Q_EMIT changed();
    // Each press schedules its own clear, which may end a later press's message early.
    QTimer::singleShot(m_timings.alreadyInQueueMs, this, [this] {
        m_duplicateMessage.clear();
        Q_EMIT changed();
    });
}

void BottomMessagesPresenter::showDuplicate(const std::optional<HistoryEntry> &entry, const std::optional<QString> &path)
{
    m_duplicateEntry = entry;
    m_duplicateFilePath = path;
    Q_EMIT changed();
}

void BottomMessagesPresenter::closeDuplicate()
{
    // Called for every new field text, so the test avoids a needless changed signal when no banner
    // is up.
    if (m_duplicateEntry)
        dismissDuplicate();
}

void BottomMessagesPresenter::showTaggingComplete(int count)
{
    if (count < 1)
        return;
    // A count of 1 gives "on 1 file", 3 gives "on 3 files".
    m_taggingMessage = QStringLiteral("updated source metadata on %1 file%2 - this only happens once!")
                           .arg(count)
                           .arg(count == 1 ? QString() : QStringLiteral("s"));
    Q_EMIT changed();
    // Each arrival clears after its own delay; none is cancelled.
    QTimer::singleShot(m_timings.taggingMessageMs, this, [this] {
        m_taggingMessage.clear();
        Q_EMIT changed();
    });
}

void BottomMessagesPresenter::revealDuplicate()
{
    if (!m_duplicateFilePath)
        return;
    Q_EMIT revealFileRequested(*m_duplicateFilePath);
    dismissDuplicate();
}

void BottomMessagesPresenter::downloadAgain()
{
    dismissDuplicate();
    Q_EMIT downloadAgainRequested();
}

void BottomMessagesPresenter::dismissDuplicate()
{
    // Only the entry decides whether the banner is shown.
    m_duplicateEntry.reset();
    Q_EMIT changed();
}
