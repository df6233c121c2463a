#pragma once

#include "core/records/HistoryEntry.h"

#include <QFrame>

class HistoryRowEditing;
class QLineEdit;
class QListWidget;
class QPushButton;

// A popover of a history row's editable cell: a Qt::Popup frame shown above its cell, so a click
// outside dismisses it without saving. GUI thread; deletes itself on close.
// The project label: a field, the library's labels that match what is typed, "clear" and "save".
class LabelEditPopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelEditPopover)

public:
    LabelEditPopover(HistoryRowEditing *editing, const HistoryEntry &entry, const QStringList &allLabels,
                     QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QListWidget *suggestionList() const { return m_suggestions; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *saveButton() const { return m_save; }
    // Shows the popover above `cell` (in global coordinates).
    void showAbove(const QRect &cell);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refreshSuggestions();
    void save();

    HistoryRowEditing *m_editing;
    HistoryEntry m_entry;
    QStringList m_allLabels;
    QLineEdit *m_field;
    QListWidget *m_suggestions;
    QPushButton *m_clear = nullptr;
    QPushButton *m_save;
};
