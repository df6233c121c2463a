#pragma once

#include "core/adoption/UntrackedScan.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class UntrackedClipsModel;

// The sheet that shows an untracked-clips scan: the folder, the files the log does not know (which
// the user can select) and those it knows, "select all untracked", "adopt selected" and "done".
// 520 by 420. "adopt selected" hands the selected files, sorted by name, to onAdopt; "done",
// Escape and the window's close button call onDismiss. The sheet changes nothing on disk.
//
// GUI thread; a window-modal child of the Library pane, which closes it when its results go.
class UntrackedClipsSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UntrackedClipsSheet)

public:
    UntrackedClipsSheet(const UntrackedScanResults &results, std::function<void(const QStringList &)> onAdopt,
                        std::function<void()> onDismiss, QWidget *parent = nullptr);

    UntrackedClipsModel &model() const { return *m_model; }
    QListView *list() const { return m_list; }
    QWidget *emptyState() const { return m_empty; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *adoptButton() const { return m_adopt; }
    QLabel *selectedLabel() const { return m_selectedCount; }

private:
    void refreshFooter();

    UntrackedClipsModel *m_model;
    QListView *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_selectAll = nullptr;
    QLabel *m_selectedCount = nullptr;
    QPushButton *m_adopt = nullptr;
    bool m_adopting = false;
};
