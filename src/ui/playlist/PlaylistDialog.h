#pragma once

#include <QDialog>

class PlaylistDialogModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

// Shown when the address to download is a playlist: queue only the video of the user's link,
// pick entries from the list, or cancel, with a project label. A sheet of the main window; it
// closes only when the window answers, and closing it any other way counts as cancel.
class PlaylistDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistDialog)

public:
    explicit PlaylistDialog(PlaylistDialogModel *model, QWidget *parent = nullptr);

    PlaylistDialogModel *model() const { return m_model; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLineEdit *labelField() const { return m_label; }
    QPushButton *singleButton() const { return m_single; }
    QPushButton *showListButton() const { return m_showList; }
    QPushButton *choiceCancelButton() const { return m_choiceCancel; }
    QWidget *choiceBlock() const { return m_choice; }
    QWidget *listBlock() const { return m_listBlock; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *deselectAllButton() const { return m_deselectAll; }
    QListView *entryList() const { return m_entries; }
    QPushButton *listCancelButton() const { return m_listCancel; }
    QPushButton *confirmButton() const { return m_confirm; }

    // Closes without another answer; the window calls it from each answer.
    void dismiss();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void refresh();

    PlaylistDialogModel *m_model;
    bool m_dismissed = false;
    QLabel *m_subtitle;
    QLineEdit *m_label;
    QWidget *m_choice;
    QPushButton *m_single;
    QPushButton *m_showList;
    QPushButton *m_choiceCancel;
    QWidget *m_listBlock;
    QLabel *m_count;
    QPushButton *m_selectAll;
    QPushButton *m_deselectAll;
    QListView *m_entries;
    QPushButton *m_listCancel;
    QPushButton *m_confirm;
};
