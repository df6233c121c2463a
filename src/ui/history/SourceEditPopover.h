#pragma once

#include "core/records/HistoryEntry.h"

#include <QFrame>

class Defaults;
class HistoryRowEditing;
class OriginalSourceEditor;
class QLabel;
class QPushButton;

// A popover of a history row's editable cell: a Qt::Popup frame shown above its cell, so a click
// outside dismisses it without saving. GUI thread; deletes itself on close.
// The original source: the shared editor over the row's working copy and "save", which stays
// open with the draft and says so when the store cannot write it.
class SourceEditPopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceEditPopover)

public:
    SourceEditPopover(HistoryRowEditing *editing, const HistoryEntry &entry, Defaults &settings,
                      QWidget *parent = nullptr);

    OriginalSourceEditor *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    void showAbove(const QRect &cell);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    HistoryRowEditing *m_editing;
    HistoryEntry m_entry;
    OriginalSourceEditor *m_editor;
    QPushButton *m_save;
    QLabel *m_error;
};
