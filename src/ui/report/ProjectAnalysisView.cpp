#include "ProjectAnalysisView.h"

#include "ProjectAnalysisModel.h"
#include "ReportDropZone.h"
#include "ReportResultsView.h"

#include <QMessageBox>
#include <QStackedLayout>

ProjectAnalysisView::ProjectAnalysisView(ProjectAnalysisModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(new QStackedLayout(this))
    , m_dropZone(new ReportDropZone(model, this))
    , m_results(new ReportResultsView(model, this))
{
    model->setParent(this);
    model->setDialogParent(this);
    m_pages->addWidget(m_dropZone);
    m_pages->addWidget(m_results);
    connect(model, &ProjectAnalysisModel::resultChanged, this, &ProjectAnalysisView::refresh);
    connect(model, &ProjectAnalysisModel::warningRaised, this, &ProjectAnalysisView::warn);
    refresh();
}

void ProjectAnalysisView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appeared();
}

void ProjectAnalysisView::refresh()
{
    m_pages->setCurrentWidget(m_model->hasAnalyzed() ? static_cast<QWidget *>(m_results) : m_dropZone);
}

void ProjectAnalysisView::warn(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
