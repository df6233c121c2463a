#pragma once

#include "ui/widgets/TourBannerFrame.h"

#include <QList>

class ProjectAnalysisPresenter;
class QLabel;

// The guided tour's banner over the demo report: the text of the current report step, or the
// preferences variant at the settings window's stop, with the buttons of that step. Everything it
// shows and does comes from the presenter; hidden whenever the presenter has no banner. GUI thread; owned
// by the results view.
class ReportDemoBanner final : public TourBannerFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportDemoBanner)

public:
    explicit ReportDemoBanner(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    // The paragraphs on show.
    QStringList paragraphs() const;
    QPushButton *installedButton() const { return m_installed; }
    QPushButton *laterButton() const { return m_later; }
    QPushButton *restartButton() const { return m_restart; }

private:
    void refresh();

    ProjectAnalysisPresenter *m_presenter;
    QList<QLabel *> m_paragraphs;
    QPushButton *m_installed;
    QPushButton *m_later;
    QPushButton *m_restart;
};
