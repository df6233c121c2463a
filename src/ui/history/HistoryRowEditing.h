#pragma once

#include "core/records/HistoryEntry.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceDraft.h"
#include "ui/main/rules/SourceDetails.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <optional>

class HistoryListModel;
class OriginalSourceStore;

// The two cells of a history row that edit in place: the project label, written to the download
// log, and the original source, written to the original-source store. Holds which row's popover
// is open, what is being typed, the pointer over a label cell and the row whose source was just
// saved (its source line shows orange for two seconds).
//
// GUI thread; owned by the history tab's presenter. Label writes go to the log off this thread;
// source saves are one appended line and happen on the call.
class HistoryRowEditing final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRowEditing)

public:
    static constexpr int savedFlashMs = 2000;

    HistoryRowEditing(HistoryListModel *list, OriginalSourceStore &store, QObject *parent = nullptr);

    // --- Label -----------------------------------------------------------------------------------
    std::optional<QUuid> editingLabelEntryId() const { return m_editingLabel; }
    QString labelEditText() const { return m_labelText; }
    void setLabelEditText(const QString &text) { m_labelText = text; }
    // A click on the cell: the field starts with the entry's label.
    void openLabel(const HistoryEntry &entry);
    // Dismissed: nothing is saved; the typed text stays.
    void closeLabel();
    std::optional<QUuid> hoveredEntryId() const { return m_hovered; }
    void setHoveredEntryId(const std::optional<QUuid> &id);
    // The label field's text, trimmed and lower-cased, becomes the entry's label: shown at once
    // and written to the log and the master log off this thread. The future, finished on the GUI
    // thread, says whether the log held the row; when not, the list shows the stored label again.
    QFuture<bool> saveLabel(const HistoryEntry &entry);
    static QString normalizedLabel(const QString &typed);
    // The labels containing the typed text, ignoring case; all of them while nothing is typed.
    // Compared as the user's locale compares text, ignoring case.
    static QStringList suggestions(const QStringList &allLabels, const QString &typed);
    // The suggestion list's height: 26 per suggestion, at most 150; beyond that it scrolls.
    static int suggestionListHeight(qsizetype count);

    // --- Original source ---------------------------------------------------------------------------
    std::optional<QUuid> editingEntryId() const { return m_editingSource; }
    OriginalSourceDraft editDraft() const { return m_draft; }
    void setEditDraft(const OriginalSourceDraft &draft) { m_draft = draft; }
    // A click on the source cell: an empty film/TV draft without a source line; else the stored
    // record, when it can still be found (the previous draft otherwise).
    void openSource(const HistoryEntry &entry, bool hasSourceLine);
    void closeSource();
    // Stores the draft for the entry when it is worth saving, with the obtained address of the
    // record it was opened on. False when the store could not
    // write it: the popover then stays open on the draft.
    bool saveSource(const HistoryEntry &entry);
    bool sourceSaveFailed() const { return m_saveFailed; }
    std::optional<QUuid> recentlySavedId() const { return m_recentlySaved; }

    static SourceDetails::Key keyFor(const HistoryEntry &entry);

    void setSavedFlashForTesting(int ms) { m_flash.setInterval(ms); }

Q_SIGNALS:
    // Something a row shows or a popover holds changed; the id is the row's, when one is meant.
    void changed(const std::optional<QUuid> &id);

private:
    HistoryListModel *m_list;
    OriginalSourceStore &m_store;
    std::optional<QUuid> m_editingLabel;
    QString m_labelText;
    std::optional<QUuid> m_hovered;
    std::optional<QUuid> m_editingSource;
    OriginalSourceDraft m_draft;
    // The stored record's obtained address: the draft has no such field, and a re-save must keep it.
    std::optional<QString> m_obtainedURL;
    bool m_saveFailed = false;
    std::optional<QUuid> m_recentlySaved;
    QTimer m_flash;
};
