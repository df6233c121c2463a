/*
 * Keeps the state of a row's two in-place edits and carries a save to disk and to the list. An
 * edit is opened for an entry, its text or draft is replaced through the setters, and it is then
 * saved or closed. changed() goes out after the members are updated, so a repaint it causes reads
 * the new state. A label is shown first and written afterwards; a source is written first and
 * shown if that worked.
 */
#include "ui/history/HistoryRowEditing.h"

#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/history/HistoryListModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

HistoryRowEditing::HistoryRowEditing(HistoryListModel *list, OriginalSourceStore &store, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_store(store)
{
    m_flash.setSingleShot(true);
    m_flash.setInterval(savedFlashMs);
    connect(&m_flash, &QTimer::timeout, this, [this] {
        const std::optional<QUuid> was = std::exchange(m_recentlySaved, std::nullopt);
        Q_EMIT changed(was);
    });
}

// --- Label ---------------------------------------------------------------------------------------

void HistoryRowEditing::openLabel(const HistoryEntry &entry)
{
    m_labelText = entry.projectTag;
    m_editingLabel = entry.id;
    Q_EMIT changed(entry.id);
}

void HistoryRowEditing::closeLabel()
{
    const std::optional<QUuid> was = std::exchange(m_editingLabel, std::nullopt);
    if (was)
        Q_EMIT changed(was);
}

void HistoryRowEditing::setHoveredEntryId(const std::optional<QUuid> &id)
{
    // Mouse moves report the same id again and again; without this test each would cause a
    // repaint.
    if (m_hovered == id)
        return;
    const std::optional<QUuid> was = std::exchange(m_hovered, id);
    if (was)
        Q_EMIT changed(was);
    if (id)
        Q_EMIT changed(id);
}

QString HistoryRowEditing::normalizedLabel(const QString &typed)
{
    return typed.trimmed().toLower();
}

QStringList HistoryRowEditing::suggestions(const QStringList &allLabels, const QString &typed)
{
    if (typed.isEmpty())
        return allLabels;
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A label matches when some stretch of it as long as the typed text collates equal to it.
    const auto contains = [&collator, &typed](const QString &label) {
        // For "ab" and the label "xab" this compares "xa", then "ab", and matches. Typed text
        // longer than the label never enters the loop.
        for (qsizetype at = 0; at + typed.size() <= label.size(); ++at) {
            if (collator.compare(QStringView(label).mid(at, typed.size()), QStringView(typed)) == 0)
                return true;
        }
        return false;
    };
    QStringList matching;
    for (const QString &label : allLabels) {
        if (contains(label))
            matching.append(label);
    }
    return matching;
}

int HistoryRowEditing::suggestionListHeight(qsizetype count)
{
    // Five labels give 130; six would give 156 and are held at 150.
    return int(qMin<qsizetype>(150, count * 26));
}

QFuture<bool> HistoryRowEditing::saveLabel(const HistoryEntry &entry)
{
    // The task below gets a plain pointer to the log, so the library has to outlive it. The list
    // is reached through a QPointer, as it may be gone when the write ends.
    const QString label = normalizedLabel(m_labelText);
    m_editingLabel.reset();
    m_list->setLabel(entry.id, label);
    Q_EMIT changed(entry.id);
    // The write takes the log's lock and rewrites both logs; the row already shows the label.
    return WorkPool::run([log = &m_list->library().log(), videoId = entry.videoId, filename = entry.filename, label] {
               return log->updateLabel(videoId, filename, label);
           })
        .then(QCoreApplication::instance(), [list = QPointer<HistoryListModel>(m_list)](bool written) {
            if (!written && list)
                list->labelsNotStored(1);
            return written;
        });
}

// --- Original source -----------------------------------------------------------------------------

SourceDetails::Key HistoryRowEditing::keyFor(const HistoryEntry &entry)
{
    return SourceDetails::keyFor({entry.videoId, entry.filename, std::nullopt});
}


void HistoryRowEditing::openSource(const HistoryEntry &entry, bool hasSourceLine)
{
    // Cleared first, so that when no record is found the previous entry's address is not saved
    // with this one.
    m_obtainedURL.reset();
    if (!hasSourceLine) {
        m_draft = OriginalSourceDraft();
    } else if (const auto stored = m_store.lookup(entry.videoId, entry.filename)) {
        m_draft = OriginalSourceDraft::fromSource(*stored);
        m_obtainedURL = stored->obtainedURL;
    }
    m_saveFailed = false;
    m_editingSource = entry.id;
    Q_EMIT changed(entry.id);
}

void HistoryRowEditing::closeSource()
{
    const std::optional<QUuid> was = std::exchange(m_editingSource, std::nullopt);
    m_saveFailed = false;
    if (was)
        Q_EMIT changed(was);
}

bool HistoryRowEditing::saveSource(const HistoryEntry &entry)
{
    // An unpopulated draft is refused without setting m_saveFailed, so false alone does not mean
    // that the write failed.
    if (!m_draft.isPopulated())
        return false;
    const SourceDetails::Key key = keyFor(entry);
    OriginalSource source = m_draft.toOriginalSource(key.keyType);
    source.obtainedURL = m_obtainedURL;
    // Closing on a failed write would look like a save and lose what was typed.
    if (!m_store.appendEvent(key.key, source)) {
        m_saveFailed = true;
        Q_EMIT changed(entry.id);
        return false;
    }
    m_saveFailed = false;
    m_list->setOriginalSource(key.key, source);
    const std::optional<QUuid> previous = m_recentlySaved;
    m_recentlySaved = entry.id;
    m_editingSource.reset();
    // Restarts a flash that is still running. If A was saved one second before B, A loses its
    // colour at once through the signal below and B gets the full time.
    m_flash.start();
    if (previous && previous != entry.id)
        Q_EMIT changed(previous);
    Q_EMIT changed(entry.id);
    return true;
}
