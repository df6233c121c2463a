#pragma once

#include "LinkVerifySheet.h"

#include <QPointer>
#include <QWidget>

class ProjectAnalysisModel;
class QStackedLayout;
class ReportDropZone;
class ReportResultsView;

// The source report tab: the drop zone until an analysis has completed, then the results view.
// Tells its model when it is first shown, stands its dialogs and warnings over its window, and
// shows the model's warnings as window-modal messages. Takes ownership of the model. GUI thread;
// owned by the history and reports window.
class ProjectAnalysisView : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectAnalysisView(ProjectAnalysisModel *model, QWidget *parent = nullptr);

    ProjectAnalysisModel *model() const { return m_model; }
    ReportDropZone *dropZone() const { return m_dropZone; }
    ReportResultsView *resultsView() const { return m_results; }
    // The link check's sheet while it is open.
    LinkVerifySheet *linkSheet() const { return m_linkSheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void warn(const QString &title, const QString &text);
    void showLinkSheet(bool shown);

    ProjectAnalysisModel *m_model;
    QStackedLayout *m_pages;
    ReportDropZone *m_dropZone;
    ReportResultsView *m_results;
    QPointer<LinkVerifySheet> m_linkSheet;
};
