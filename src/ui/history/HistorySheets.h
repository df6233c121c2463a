#pragma once

#include "core/records/HistoryEntry.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The history tab's small sheets. Each is a window-modal dialog over the tab; GUI thread.

// Applies one project label to the checked entries: a field, the labels already used as chips,
// "clear label", "cancel" (closes, changing nothing) and "apply", which hands the text over
// exactly as typed, an empty text removing the labels.
class BatchLabelSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchLabelSheet)

public:
    BatchLabelSheet(int count, const QString &labelText, const QStringList &existingLabels,
                    std::function<void(const QString &)> onApply, QWidget *parent = nullptr);

    // "label 1 selected clip", "label 3 selected clips".
    static QString title(int count);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *field() const { return m_field; }
    QList<QPushButton *> chips() const { return m_chips; }
    // Whether the chip of `label` shows as chosen (the field holds exactly that label).
    bool chipChosen(const QString &label) const;
    QPushButton *clearLabelButton() const { return m_clearLabel; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    void apply();

private:
    void refreshChips();

    QLabel *m_title;
    QLineEdit *m_field;
    QList<QPushButton *> m_chips;
    QPushButton *m_clearLabel;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    std::function<void(const QString &)> m_onApply;
};
