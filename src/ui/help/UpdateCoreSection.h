#pragma once

#include <QWidget>

class HelpPagePresenter;
class QLabel;
class QPushButton;
class UpdateLogSection;

// The help page's Update Core block: its heading (which sweeps after an error), the description,
// the box with the last lines of the page's own install flow while it runs and for a while after,
// and the Update Core button. It only shows what the page model publishes. GUI thread; a child of
// the help view.
class UpdateCoreSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCoreSection)

public:
    explicit UpdateCoreSection(HelpPagePresenter *presenter, QWidget *parent = nullptr);

    QLabel *heading() const { return m_heading; }
    QPushButton *button() const { return m_button; }
    QWidget *logBox() const { return m_logBox; }
    UpdateLogSection *log() const { return m_log; }

private:
    void refresh();

    HelpPagePresenter *m_presenter;
    QLabel *m_heading;
    QWidget *m_logBox;
    UpdateLogSection *m_log;
    QPushButton *m_button;
};
