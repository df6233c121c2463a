#pragma once

#include <QStringList>
#include <QWidget>

class BusySpinner;
class QVBoxLayout;
class ToolInstallFlow;

// The tool install flow's progress lines while the download engine and the media processor are
// installed or updated, and for a while after: the last four lines, the newest one in the
// primary colour, with a small spinner while the work runs.
class UpdateLogSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateLogSection)

public:
    static constexpr int shownLines = 4;
    // The lines shown: the last (at most) four of the log, oldest first.
    static QStringList tail(const QStringList &log);

    explicit UpdateLogSection(ToolInstallFlow *tools, QWidget *parent = nullptr);

    BusySpinner *spinner() const { return m_spinner; }

private:
    void refresh();

    ToolInstallFlow *m_tools;
    QVBoxLayout *m_lines;
    BusySpinner *m_spinner;
};
