/*
 * Mirrors the end of the install flow's log in a column of labels. Both signals of the flow lead
 * to refresh(), which reads the whole state anew, so their order does not matter.
 */
#include "ui/widgets/UpdateLogSection.h"

#include "core/tools/ToolInstallFlow.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/MainStyle.h"

#include <QLabel>
#include <QVBoxLayout>

// Of six lines, mid(2) keeps the last four; with two lines the start would be -2 and is raised to
// 0, which keeps both.
QStringList UpdateLogSection::tail(const QStringList &log)
{
    return log.mid(qMax<qsizetype>(0, log.size() - shownLines));
}

UpdateLogSection::UpdateLogSection(ToolInstallFlow *tools, QWidget *parent)
    : QWidget(parent)
    , m_tools(tools)
    , m_lines(new QVBoxLayout)
    , m_spinner(new BusySpinner(12, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_lines->setSpacing(6);
    column->addLayout(m_lines);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    connect(tools, &ToolInstallFlow::updateLogChanged, this, &UpdateLogSection::refresh);
    connect(tools, &ToolInstallFlow::isInstallingChanged, this, &UpdateLogSection::refresh);
    // A section made while an install is already running shows its lines at once.
    refresh();
}

void UpdateLogSection::refresh()
{
    const QStringList shown = tail(m_tools->updateLog());
    while (m_lines->count() > shown.size())
        delete m_lines->takeAt(m_lines->count() - 1)->widget();
    while (m_lines->count() < shown.size()) {
        QLabel *line = MainStyle::label(QString(), 11, MainStyle::Tone::Secondary, QFont::Normal, this);
        line->setWordWrap(true);
        m_lines->addWidget(line);
    }
    for (int i = 0; i < shown.size(); ++i) {
        auto *line = static_cast<QLabel *>(m_lines->itemAt(i)->widget());
        line->setText(shown.at(i));
        // Labels are reused by position, so the tone is set each time: a line that was the newest
        // must fade when another follows it.
        MainStyle::setTone(line, i == shown.size() - 1 ? MainStyle::Tone::Primary : MainStyle::Tone::Secondary);
    }
    m_spinner->setVisible(m_tools->isInstalling());
}
