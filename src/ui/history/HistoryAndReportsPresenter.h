#pragma once

#include "core/records/HistoryEntry.h"
#include "ui/shell/HistoryTab.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Defaults;
class Library;
class DiagnosticsManager;

// What a tour banner of the history and reports window shows: the page of the main tour's
// history stop (3, 4 or 5), the report tour's sync step, or nothing.
struct HistoryTourBanner
{
    enum class Kind { None, Tour, Sync };
    Kind kind = Kind::None;
    int page = 0;        // Tour: 3, 4 or 5
    bool showPrev = false;

    friend bool operator==(const HistoryTourBanner &, const HistoryTourBanner &) = default;
};

// The state and actions of the history and reports window: the tab on show, the timeline the
// report tab analyses, demo mode, and the tour banners over the tabs. The tour's own state is its
// shared keys in the defaults, so a step taken in any window shows here at once. GUI thread;
// owned by the window's view.
class HistoryAndReportsPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryAndReportsPresenter)

public:
    // Writes the demo timeline, giving its location or nothing on failure.
    using TimelineWriter = std::function<std::optional<QUrl>()>;

    // How long the window stays after the sync step's "next →".
    static constexpr int closeDelayMs = 300;

    HistoryAndReportsPresenter(HistoryTab tab, const QString &timelinePath, bool fromDemo, Library &library,
                               Defaults &defaults, DiagnosticsManager &diagnostics, QObject *parent = nullptr);

    HistoryTab selectedTab() const { return m_tab; }
    // Logs the change; choosing the tab on show changes nothing.
    void setSelectedTab(HistoryTab tab);
    QString timelinePath() const { return m_timeline; }
    bool fromDemo() const { return m_fromDemo; }

    // The demo rows the history list shows in place of the log: in demo mode and while the tour
    // stands on its first two steps.
    std::optional<QList<HistoryEntry>> demoHistoryEntries() const;
    bool showsDemoRows() const;

    HistoryTourBanner banner() const;
    static HistoryTourBanner bannerFor(qint64 step, qint64 mainStep, qint64 reportStep);
    // The lines of a banner (Markdown, but rich text for the proxy icons line) and the space
    // between them.
    struct BannerLines
    {
        QStringList lines;
        int spacing = 0;
        bool richFirstLine = false;
    };
    static BannerLines bannerLines(const HistoryTourBanner &banner);
    static QString proxyIconsLine();

    // The view has been shown: logged once.
    void appeared();
    // The window's size as the user leaves it, for the next window to open at.
    void rememberWindowSize(QSize size);
    // Another window asked for the history tab: logged as such, then selected.
    void switchToHistoryTab();

    // The banner's buttons.
    void next();
    void previous();
    void skipTour();

    void setTimelineWriterForTesting(TimelineWriter writer) { m_writeTimeline = std::move(writer); }

Q_SIGNALS:
    void selectedTabChanged(HistoryTab tab);
    void bannerChanged();
    // The demo rows came or went: the history list must be built again.
    void demoRowsChanged();
    // The report's timeline changed: a report tab on screen must be built again over it.
    void timelineChanged();
    // The window closes: the sync step's "next →" ended the tour here.
    void windowCloseRequested();
    void windowSizeLeft(QSize size);

private:
    void onKeyChanged();
    // The report tab over a timeline just set, whether or not it is the tab on screen.
    void showReportTab();
    void logWindowEvent(const QString &message, HistoryTab tab);

    Library &m_library;
    Defaults &m_defaults;
    DiagnosticsManager &m_diagnostics;
    HistoryTab m_tab;
    QString m_timeline;
    bool m_fromDemo;
    bool m_appeared = false;
    bool m_showedDemoRows;
    HistoryTourBanner m_banner;
    TimelineWriter m_writeTimeline;
};
