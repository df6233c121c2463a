#pragma once

#include <QDialog>
#include <QList>
#include <QUuid>

class BatchAdoptModel;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

// The rename preview of the batch adoption sheet: one row per file with its present and proposed
// names and, where it may not be renamed, the reason; a tick for every rename that would change
// a name; "cancel" and "apply N renames". The rows, their ticks and the renaming are the batch
// model's (its renameCandidates); this dialog only shows them and hands the clicks back.
//
// GUI thread. The batch sheet creates it over the model it owns, for one showing; the model
// outlives it.
class RenamePreviewSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenamePreviewSheet)

public:
    explicit RenamePreviewSheet(BatchAdoptModel &model, QWidget *parent = nullptr);

    // Ticked, allowed renames that change a name: what "apply" would rename.
    int selectedCount() const;

    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The tick of each row, null where the row has none.
    const QList<QCheckBox *> &checkBoxes() const { return m_checks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void refresh();
    // Renames the ticked files, then closes.
    void apply();

    BatchAdoptModel &m_model;
    QVBoxLayout *m_rows;
    QList<QUuid> m_shownIds;
    QList<QCheckBox *> m_checks;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};
