#pragma once

#include "ui/report/CaptionMockupSheetView.h"
#include "ui/report/LinkVerifySheet.h"

#include <QPointer>
#include <QWidget>

class ProjectAnalysisPresenter;
class QStackedLayout;
class ReportDemoBanner;
class QScrollArea;
class ReportDropZone;
class ReportResultsView;

// The source report tab: the drop zone until an analysis has completed, then the results view
// with the guided tour's banner over it, built when first needed. Tells its presenter when it is first shown, stands its
// dialogs and warnings over its window, shows the presenter's warnings as window-modal messages and
// its sheets (link check, caption mock-up) as window-modal dialogs. Takes ownership of the presenter. GUI thread;
// owned by the history and reports window.
class ProjectAnalysisView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectAnalysisView)

public:
    explicit ProjectAnalysisView(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    ProjectAnalysisPresenter *presenter() const { return m_presenter; }
    ReportDropZone *dropZone() const { return m_dropZone; }
    // The results, built now if no analysis has completed yet.
    ReportResultsView *resultsView();
    // The link check's sheet while it is open.
    LinkVerifySheet *linkSheet() const { return m_linkSheet; }
    // The guided tour's banner over the results (hidden off the tour).
    ReportDemoBanner *tourBanner();
    // The caption mock-up while it is open.
    CaptionMockupSheetView *captionSheet() const { return m_captionSheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void warn(const QString &title, const QString &text);
    void showLinkSheet(bool shown);
    void showCaptionSheet(bool shown);

    ProjectAnalysisPresenter *m_presenter;
    QStackedLayout *m_pages;
    ReportDropZone *m_dropZone;
    QScrollArea *m_dropPage = nullptr;
    ReportResultsView *m_results = nullptr;
    ReportDemoBanner *m_banner = nullptr;
    QPointer<LinkVerifySheet> m_linkSheet;
    QPointer<CaptionMockupSheetView> m_captionSheet;
};
