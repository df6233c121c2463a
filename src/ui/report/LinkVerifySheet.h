#pragma once

#include <QDialog>

class LinkVerifyRows;
class ProjectAnalysisPresenter;
class QLabel;
class QListView;
class QPushButton;

// The link check's results, live: a header that reads "checking links..." until the last answer
// and "link check results" after it, the dead-link line once the check is over, and one row per
// address turning from "checking..." to live, dead or unknown. Window-modal over the report
// screen; "done" (or Escape) closes it and leaves the check running in the screen's presenter.
//
// GUI thread; parented to the report screen and deleted when closed.
class LinkVerifySheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkVerifySheet)

public:
    explicit LinkVerifySheet(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *deadLinkLabel() const { return m_deadText; }
    QWidget *deadLinkLine() const { return m_deadLine; }
    QPushButton *doneButton() const { return m_done; }
    QListView *rowsView() const { return m_rows; }
    LinkVerifyRows *rows() const { return m_rowsModel; }

private:
    void refresh();

    ProjectAnalysisPresenter *m_presenter;
    LinkVerifyRows *m_rowsModel;
    QLabel *m_title = nullptr;
    QWidget *m_deadLine = nullptr;
    QLabel *m_deadText = nullptr;
    QListView *m_rows = nullptr;
    QPushButton *m_done = nullptr;
};
