#pragma once

#include <QWidget>

class LibraryStatsPresenter;
class QPushButton;
class QVBoxLayout;

// The "downloaded/imported over time" block: its heading, the week/month toggle, and below them
// "no data yet", a single row for one period, or a bar chart (one bar per period, its count above
// it, no y axis). Rebuilt from the presenter when the choice changes, and by the statistics view
// when the figures do. GUI thread; a child of the statistics view, showing the view's presenter.
class TimelineBlock final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineBlock)

public:
    explicit TimelineBlock(LibraryStatsPresenter *presenter, QWidget *parent = nullptr);

    QPushButton *weekButton() const { return m_week; }
    QPushButton *monthButton() const { return m_month; }
    // Shows the presenter's timeline as it now stands.
    void refresh();
    // The same in two steps, for turns of their own: make() builds what the timeline will show
    // (its chart: the larger part of the work), hidden, and showMade() puts it in place of what is
    // shown. A refresh in between drops what was made, and showMade() then does nothing.
    void make();
    void showMade();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Labels as many periods as the chart's width shows whole.
    void placeMarks();
    void styleToggle();

    LibraryStatsPresenter *m_presenter;
    QPushButton *m_week;
    QPushButton *m_month;
    QWidget *m_content = nullptr;
    QWidget *m_made = nullptr;
    int m_markStep = 0;
    QVBoxLayout *m_column;
};
