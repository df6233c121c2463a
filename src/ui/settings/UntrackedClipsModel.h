#pragma once

#include "core/adoption/UntrackedScan.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

// The rows and the selection of the untracked-clips sheet, without widgets: the heading "not in
// library -- N" and one row per untracked file, then "already tracked -- N" and one row per
// tracked file, each section only when it has files. Only untracked files can be selected; the
// results never change while the sheet is up.
//
// GUI thread; owned by the sheet, which lives as long as the results are shown.
class UntrackedClipsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UntrackedClipsModel)

public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1, // bool
        AccentRole,                      // bool, headings: the untracked section's
        TrackedRole,                     // bool, files
        SelectedRole,                    // bool, files
        FolderRole,                      // the path of the folder that holds the file
        PathRole,                        // the file's full path
    };

    explicit UntrackedClipsModel(const UntrackedScanResults &results, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const UntrackedScanResults &results() const { return m_results; }
    bool isEmpty() const { return m_results.tracked.isEmpty() && m_results.untracked.isEmpty(); }
    bool hasUntracked() const { return !m_results.untracked.isEmpty(); }

    // A press on a row: an untracked file leaves the selection when it is in it and joins it
    // otherwise; headings and tracked files do nothing.
    void press(int row);
    // The selection becomes exactly the untracked files.
    void selectAllUntracked();
    qsizetype selectedCount() const { return m_selected.size(); }
    bool isSelected(const QString &path) const { return m_selected.contains(path); }
    // "N selected".
    QString selectedText() const;
    // The selected files sorted by file name in plain character order (upper case first).
    QStringList filesToAdopt() const;

Q_SIGNALS:
    void selectionChanged();

private:
    struct Row
    {
        bool header = false;
        bool tracked = false;
        QString text; // the heading, or the file's path
    };

    QList<Row> m_rows;
    UntrackedScanResults m_results;
    QSet<QString> m_selected;
};
