/*
 * Feeds timeline files to a model and shows its state as plain text. A file comes from the first
 * showing or from a drop, and both paths end in the model's analyzeFile(). Nothing is taken from
 * that call directly: the model's two signals lead to refresh(), which rereads the model's state
 * and rewrites all three widgets.
 */
#include "ProjectAnalysisScreen.h"

#include "ProjectAnalysisModel.h"
#include "ProjectAnalysisText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The first local file of a drop; only one timeline is read at a time.
QString droppedFile(const QMimeData *data)
{
    // Both drag handlers ask this, so a drag is accepted exactly when its drop would yield a file.
    // The extension is not checked here.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

ProjectAnalysisScreen::ProjectAnalysisScreen(ProjectAnalysisModel *model, const QString &initialFile, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_initialFile(initialFile)
    , m_status(new QLabel(this))
    , m_error(new QLabel(this))
    , m_result(new QPlainTextEdit(this))
{
    // Qt now deletes the model together with the screen, so the caller must not delete it as well.
    model->setParent(this);
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_status->setWordWrap(true);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #c0392b;"));
    m_result->setReadOnly(true);
    m_result->setFrameShape(QFrame::NoFrame);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text area would take the drop for itself as text.
    m_result->setAcceptDrops(false);
    column->addWidget(m_status);
    column->addWidget(m_error);
    column->addWidget(m_result, 1);

    connect(model, &ProjectAnalysisModel::resultChanged, this, &ProjectAnalysisScreen::refresh);
    connect(model, &ProjectAnalysisModel::analyzingChanged, this, &ProjectAnalysisScreen::refresh);
    // The signals report only later changes, so the first texts are set by hand.
    refresh();
}

QString ProjectAnalysisScreen::resultText() const
{
    return m_result->toPlainText();
}

QString ProjectAnalysisScreen::errorText() const
{
    // isHidden() reads the label's own flag, which refresh() sets. isVisible() would also be false
    // while the screen itself is not on show, and the error would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

QString ProjectAnalysisScreen::statusText() const
{
    return m_status->text();
}

void ProjectAnalysisScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance after a tab switch; the flag keeps the initial file
    // from being analysed twice.
    if (m_shown)
        return;
    m_shown = true;
    if (!m_initialFile.isEmpty())
        m_model->analyzeFile(m_initialFile);
}

void ProjectAnalysisScreen::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ProjectAnalysisScreen::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    m_model->analyzeFile(file);
}

void ProjectAnalysisScreen::refresh()
{
    // Tested first, so a running analysis is named even when an earlier one has already finished.
    if (m_model->isAnalyzing())
        m_status->setText(QStringLiteral("reading %1…").arg(QFileInfo(m_model->runningFile()).fileName()));
    else if (m_model->hasAnalyzed())
        m_status->setText(QStringLiteral("drop another timeline to read it instead"));
    else
        m_status->setText(QStringLiteral("drop an exported timeline here to see where its clips came from"));
    m_error->setText(m_model->readError());
    m_error->setVisible(!m_model->readError().isEmpty());
    // Replaces the whole document, so the scroll position and selection are lost on every refresh,
    // even when only the running state changed.
    m_result->setPlainText(ProjectAnalysisText::summary(m_model->result()));
}
