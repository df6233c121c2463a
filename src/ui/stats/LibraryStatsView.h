#pragma once

#include "ui/stats/ReconcileSheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class LibraryStatsPresenter;
class QLabel;
class QVBoxLayout;
class TimelineBlock;

// The statistics window's content: the summary boxes; the platform ring beside the top sources;
// the project labels beside the recently added files; the type badges beside the downloads over
// time; and a footer with the count of analysed source reports and the button that opens the
// library folder. When the figures change the blocks are filled again one per turn of the event loop
// (the charts' layout is long enough on its own), and filled() says the last is done. Being shown
// asks the presenter to load; the reconcile sheet comes up while the presenter's coordinator wants it.
//
// GUI thread; owns its presenter. Built by the statistics window controller, one per window.
class LibraryStatsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryStatsView)

public:
    explicit LibraryStatsView(LibraryStatsPresenter *presenter, QWidget *parent = nullptr);
    ~LibraryStatsView() override;

    LibraryStatsPresenter *presenter() const { return m_presenter; }
    TimelineBlock *timelineBlock() const { return m_timeline; }
    ReconcileSheet *reconcileSheet() const { return m_sheet; }
    // Whether every block shows the presenter's latest figures.
    bool isFilled() const { return m_fillsDue == 0; }
    // How many stages of the latest fill have not run yet.
    int fillStagesDue() const { return m_fillsDue; }

Q_SIGNALS:
    void filled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *block(const QString &name, const QString &heading, int spacing, QVBoxLayout **column);
    void fillSummary();
    void buildRing();
    void fillPlatforms();
    void fillRanked();
    void fillRecent();
    void fillTypes();
    // Fills the blocks from the presenter's figures, each in a turn of its own.
    void fillInStages();
    void fillStage(quint64 generation);
    void fillFooter();
    void showSheet(bool show);

    LibraryStatsPresenter *m_presenter;
    QWidget *m_summary;
    QVBoxLayout *m_platforms = nullptr;
    // The ring's chart of the fill under way, built a turn before it is shown.
    std::unique_ptr<QObject> m_ringChart; // the chart module's, until its view takes it
    QVBoxLayout *m_sources = nullptr;
    QVBoxLayout *m_projects = nullptr;
    QVBoxLayout *m_recent = nullptr;
    QVBoxLayout *m_types = nullptr;
    TimelineBlock *m_timeline;
    QWidget *m_reports;
    QLabel *m_reportsCount;
    QPointer<ReconcileSheet> m_sheet;
    // Stages of the latest fill not run yet; a fill started while another runs replaces it.
    int m_fillsDue = 0;
    quint64 m_fillGeneration = 0;
};
