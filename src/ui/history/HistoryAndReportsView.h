#pragma once

#include "core/records/HistoryEntry.h"
#include "ui/shell/HistoryTab.h"

#include <QWidget>

#include <functional>
#include <optional>

class HistoryAndReportsPresenter;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TourBannerFrame;
struct WindowServices;

// The whole history and reports window: the tour banners, the two-tab control and the shown
// tab's view. Only the tab on show exists; returning to a tab builds it afresh, from the presenter's
// timeline, demo mode and demo rows as they are then. Takes ownership of its presenter. GUI thread;
// owned by the window.
class HistoryAndReportsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryAndReportsView)

public:
    // Builds a tab's view: the history list (over the demo rows when given) or the source report
    // (over the timeline, empty for none).
    using TabBuilder = std::function<QWidget *(HistoryTab tab, const QString &timelinePath, bool fromDemo,
                                               const std::optional<QList<HistoryEntry>> &demoEntries)>;

    HistoryAndReportsView(HistoryAndReportsPresenter *presenter, TabBuilder builder, QWidget *parent = nullptr);

    // The window's real tabs, over the application's library and settings.
    static TabBuilder tabBuilder(const WindowServices &services);

    HistoryAndReportsPresenter *presenter() const { return m_presenter; }
    // The banners are built when first shown (or asked for here); most openings show neither.
    TourBannerFrame *tourBanner() { return banner(m_tourBanner); }
    TourBannerFrame *syncBanner() { return banner(m_syncBanner); }
    QPushButton *tabButton(HistoryTab tab) const;
    QWidget *currentTabView() const { return m_current; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TourBannerFrame *banner(TourBannerFrame *&slot);
    void refreshBanners();
    void rebuildTab();

    HistoryAndReportsPresenter *m_presenter;
    TabBuilder m_build;
    QVBoxLayout *m_column;
    TourBannerFrame *m_tourBanner = nullptr;
    TourBannerFrame *m_syncBanner = nullptr;
    QButtonGroup *m_tabs;
    QVBoxLayout *m_body;
    QWidget *m_current = nullptr;
};
