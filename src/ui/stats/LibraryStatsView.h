#pragma once

#include "ui/stats/ReconcileSheet.h"

#include <QPointer>
#include <QWidget>

class LibraryStatsPresenter;
class QLabel;
class QVBoxLayout;
class TimelineBlock;

// The statistics window's content: the summary boxes; the platform ring beside the top sources;
// the project labels beside the recently added files; the type badges beside the downloads over
// time; and a footer with the count of analysed source reports and the button that opens the
// library folder. Each block is filled again from the presenter when its figures change. Being shown
// asks the presenter to load; the reconcile sheet comes up while the presenter's coordinator wants it.
//
// GUI thread; owns its presenter. Built by the statistics window controller, one per window.
class LibraryStatsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryStatsView)

public:
    explicit LibraryStatsView(LibraryStatsPresenter *presenter, QWidget *parent = nullptr);

    LibraryStatsPresenter *presenter() const { return m_presenter; }
    TimelineBlock *timelineBlock() const { return m_timeline; }
    ReconcileSheet *reconcileSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *block(const QString &name, const QString &heading, int spacing, QVBoxLayout **column);
    void fillSummary();
    void fillFigures();
    void fillFooter();
    void showSheet(bool show);

    LibraryStatsPresenter *m_presenter;
    QWidget *m_summary;
    QVBoxLayout *m_platforms = nullptr;
    QVBoxLayout *m_sources = nullptr;
    QVBoxLayout *m_projects = nullptr;
    QVBoxLayout *m_recent = nullptr;
    QVBoxLayout *m_types = nullptr;
    TimelineBlock *m_timeline;
    QWidget *m_reports;
    QLabel *m_reportsCount;
    QPointer<ReconcileSheet> m_sheet;
};
