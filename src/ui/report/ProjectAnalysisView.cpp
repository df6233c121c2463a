#include "ui/report/ProjectAnalysisView.h"

#include "ui/report/CSVTablePreview.h"
#include "ui/report/HTMLWebView.h"
#include "ui/report/LinkVerifySheet.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ReportDemoBanner.h"
#include "ui/report/ReportDropZone.h"
#include "ui/report/ReportResultsView.h"
#include "ui/report/TimelineMapView.h"

#include <QMessageBox>
#include <QScrollArea>
#include <QStackedLayout>

ProjectAnalysisView::ProjectAnalysisView(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_pages(new QStackedLayout(this))
    , m_dropZone(new ReportDropZone(presenter, this))
{
    presenter->setParent(this);
    presenter->setDialogParent(this);
    // In a window shorter than the drop zone's explanations, they scroll rather than squeeze.
    m_dropPage = new QScrollArea(this);
    m_dropPage->setObjectName(QStringLiteral("dropZonePage"));
    m_dropPage->setFrameShape(QFrame::NoFrame);
    m_dropPage->setWidgetResizable(true);
    m_dropPage->setWidget(m_dropZone);
    m_pages->addWidget(m_dropPage);
    connect(presenter, &ProjectAnalysisPresenter::resultChanged, this, &ProjectAnalysisView::refresh);
    connect(presenter, &ProjectAnalysisPresenter::warningRaised, this, &ProjectAnalysisView::warn);
    connect(presenter, &ProjectAnalysisPresenter::verifyLinksShownChanged, this, &ProjectAnalysisView::showLinkSheet);
    connect(presenter, &ProjectAnalysisPresenter::captionMockupChanged, this, &ProjectAnalysisView::showCaptionSheet);
    refresh();
}

ReportResultsView *ProjectAnalysisView::resultsView()
{
    if (m_results)
        return m_results;
    // Built once there are results to show (the tab opens on the drop zone): its map, table and
    // web view are most of the tab. Each part takes the presenter's state as it now stands.
    m_results = new ReportResultsView(m_presenter, this);
    m_banner = new ReportDemoBanner(m_presenter, m_results);
    m_results->tourBannerSlot()->addWidget(m_banner);
    m_results->setBodySlot(ProjectAnalysis::ReportFormat::TimelineMap, new TimelineMapView(m_presenter));
    m_results->setBodySlot(ProjectAnalysis::ReportFormat::Csv, new CSVTablePreview(m_presenter));
    // The html format's page, shown by a web view in the results' html slot.
    auto *html = new HTMLWebView(this);
    html->setObjectName(QStringLiteral("htmlReportView"));
    m_results->setBodySlot(ProjectAnalysis::ReportFormat::Html, html);
    const auto showHtml = [presenter = m_presenter, html] {
        if (presenter->format() == ProjectAnalysis::ReportFormat::Html)
            html->setHtml(presenter->reportText());
    };
    connect(m_presenter, &ProjectAnalysisPresenter::reportTextChanged, html, showHtml);
    showHtml();
    m_pages->addWidget(m_results);
    return m_results;
}

ReportDemoBanner *ProjectAnalysisView::tourBanner()
{
    resultsView();
    return m_banner;
}

void ProjectAnalysisView::showLinkSheet(bool shown)
{
    if (!shown || m_linkSheet)
        return;
    m_linkSheet = new LinkVerifySheet(m_presenter, this);
    m_linkSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the sheet only hides the results; the check goes on in the presenter.
    connect(m_linkSheet, &QDialog::finished, m_presenter, [model = m_presenter] { model->setShowVerifyLinks(false); });
    m_linkSheet->open();
}

void ProjectAnalysisView::showCaptionSheet(bool shown)
{
    if (!shown || m_captionSheet)
        return;
    // Built afresh each time, so it opens on its first caption.
    m_captionSheet = new CaptionMockupSheetView(CaptionMockupSheetView::marathonDemo(), this);
    m_captionSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_captionSheet, &QDialog::finished, m_presenter, [model = m_presenter] { model->setShowCaptionMockup(false); });
    m_captionSheet->open();
}

void ProjectAnalysisView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_presenter->appeared();
}

void ProjectAnalysisView::refresh()
{
    m_pages->setCurrentWidget(m_presenter->hasAnalyzed() ? static_cast<QWidget *>(resultsView()) : m_dropPage);
}

void ProjectAnalysisView::warn(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
