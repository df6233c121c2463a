#pragma once

#include "ui/report/TimelineMapLayout.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QSet>

class ProjectAnalysisPresenter;
class QSequentialAnimationGroup;

// The timeline map: a time axis, then one lane per source with a bar wherever its clip is used,
// all on one scale; audio and stock in their own sections and a footer for what is not shown. One
// widget paints only the lanes in view, so a timeline of thousands of sources scrolls as lightly as
// one of ten. Lanes of the guided tour's highlight pulse between their two colours, eased, 0.75 s
// each way; the pulse starts over when the set of highlighted lanes changes.
//
// Rebuilt from the presenter's report state whenever the result, the choices, the tour's steps or
// the credit templates change. Read-only. GUI thread; owned by the results view's map slot.
class TimelineMapView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineMapView)

public:
    explicit TimelineMapView(ProjectAnalysisPresenter *presenter, QWidget *parent = nullptr);

    const TimelineMap::MapContent &content() const { return m_content; }
    // The pulse's phase, 0 (off colour) to 1 (on colour); whether it runs.
    qreal pulse() const { return m_pulse; }
    bool isPulsing() const;
    // Height of everything the map holds, scrolled or not.
    int contentHeight() const { return m_height; }

    // Rebuilds the lanes from the presenter now.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item
    {
        enum class Kind { Axis, Divider, Heading, Lane, Footer };
        Kind kind;
        int y = 0;
        int height = 0;
        const TimelineMap::MapLane *lane = nullptr; // Lane only
        QString text;                                 // Heading and Footer
    };

    void layoutItems();
    void updateScrollRange();
    void restartPulse();
    TimelineMap::LaneColors colors() const;
    qreal barAreaWidth() const;

    ProjectAnalysisPresenter *m_presenter;
    TimelineMap::MapContent m_content;
    QList<Item> m_items;
    int m_height = 0;
    QSet<QString> m_flashing; // identities of the lanes that pulse now
    QSequentialAnimationGroup *m_pulseAnimation;
    qreal m_pulse = 0;
};
