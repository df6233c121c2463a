#pragma once

#include "core/records/HistoryEntry.h"

#include <QFrame>

class Defaults;
class HistoryRowEditing;
class OriginalSourceEditor;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The two popovers of a history row's editable cells, each a Qt::Popup frame shown above its
// cell: a click outside dismisses it without saving. GUI thread; each deletes itself on close.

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
