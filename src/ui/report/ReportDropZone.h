#pragma once

#include <QWidget>

class ProjectAnalysisPresenter;

// What the source report shows before an analysis: how to export a timeline from each editor, the
// "choose file..." button, a dashed border that lights up while a drag of files hovers over it,
// and, while an analysis runs, its file, its progress and a button that cancels it. Drops go to the presenter, which decides what is taken. GUI thread; owned by the report view.
class ReportDropZone final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportDropZone)

public:
    explicit ReportDropZone(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refresh();

    ProjectAnalysisPresenter *m_presenter;
    class QLabel *m_icon;
    class QLabel *m_error;
    class QLabel *m_running;
    class QProgressBar *m_progress;
    class QPushButton *m_cancel;
    QWidget *m_guide;
};
