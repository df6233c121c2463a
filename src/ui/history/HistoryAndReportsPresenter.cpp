/*
 * Turns the tour keys in the defaults, the demo flag and the timeline path into what the window
 * should show. The banner actions write those keys; the defaults' changed signal leads to
 * onKeyChanged(), which works out the banner and demo rows again and compares them with the values
 * last announced. Tab and timeline changes have signals of their own. State is stored before its
 * signal goes out, because listeners read it back through the getters.
 */
#include "ui/history/HistoryAndReportsPresenter.h"

#include "core/records/Library.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/support/DemoProject.h"
#include "ui/widgets/MainStyle.h"

#include <QTimer>

HistoryAndReportsPresenter::HistoryAndReportsPresenter(HistoryTab tab, const QString &timelinePath, bool fromDemo,
                                               Library &library, Defaults &defaults, DiagnosticsManager &diagnostics,
                                               QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_defaults(defaults)
    , m_diagnostics(diagnostics)
    , m_tab(tab)
    , m_timeline(timelinePath)
    , m_fromDemo(fromDemo)
    , m_writeTimeline(&DemoProject::writeFCPXML)
{
    // The starting values are taken before listening, so the first key change is compared with
    // what the window was built showing.
    m_showedDemoRows = showsDemoRows();
    m_banner = banner();
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        switch (key) {
        case Defaults::Key::OnboardingStep:
        case Defaults::Key::OnboardingMainStep:
        case Defaults::Key::OnboardingReportStep:
            onKeyChanged();
            return;
        default:
            return;
        }
    });
}

void HistoryAndReportsPresenter::setSelectedTab(HistoryTab tab)
{
    if (tab == m_tab)
        return;
    // Stored before the signal, since the view's handler asks selectedTab() which tab to build;
    // emitting first would rebuild the old one.
    m_tab = tab;
    logWindowEvent(QStringLiteral("history/report tab changed"), tab);
    Q_EMIT selectedTabChanged(tab);
}

// The demo flag outlasts the tour: with it set the rows stay at step 3, without it they go once
// step 2 is left for 3.
bool HistoryAndReportsPresenter::showsDemoRows() const
{
    const qint64 step = m_defaults.onboardingStep();
    return m_fromDemo || step == 1 || step == 2;
}

std::optional<QList<HistoryEntry>> HistoryAndReportsPresenter::demoHistoryEntries() const
{
    if (!showsDemoRows())
        return std::nullopt;
    return DemoProject::historyEntries();
}

HistoryTourBanner HistoryAndReportsPresenter::banner() const
{
    return bannerFor(m_defaults.onboardingStep(), m_defaults.onboardingMainStep(), m_defaults.onboardingReportStep());
}

// The main and report steps count only under their own tour step: a report step of 7 left over
// while step is 1 gives no sync banner.
HistoryTourBanner HistoryAndReportsPresenter::bannerFor(qint64 step, qint64 mainStep, qint64 reportStep)
{
    using Kind = HistoryTourBanner::Kind;
    if (step == 1 && mainStep >= 3) {
        // Steps past 5 stay on the last page: a main step of 3 gives page 3 without a previous
        // button, 4 gives page 4 with one, 8 gives page 5.
        const int page = int(qMin<qint64>(mainStep, 5));
        return {Kind::Tour, page, page > 3};
    }
    if (step == 2 && reportStep == 7)
        return {Kind::Sync, 0, true};
    return {};
}

QString HistoryAndReportsPresenter::proxyIconsLine()
{
    const auto coloured = [](const char *text, MainStyle::Tone tone) {
        return QStringLiteral("<b style=\"color:%1\">%2</b>")
            .arg(MainStyle::color(nullptr, tone).name(), QString::fromUtf8(text));
    };
    return QStringLiteral("some entries have extra icons: those are ") + coloured("audio", MainStyle::Tone::Orange)
           + QStringLiteral(" or ") + coloured("video", MainStyle::Tone::Green) + QStringLiteral(" proxies.");
}

HistoryAndReportsPresenter::BannerLines HistoryAndReportsPresenter::bannerLines(const HistoryTourBanner &banner)
{
    using Kind = HistoryTourBanner::Kind;
    if (banner.kind == Kind::Sync) {
        return {{QStringLiteral("one more thing: your library syncs automatically with Dropbox, Google Drive, or any "
                                "shared folder."),
                 QStringLiteral("point Corvantis at a synced folder in Settings, and your whole team sees the same "
                                "sources. **no server. no subscription. it just works.**")},
                4};
    }
    if (banner.kind != Kind::Tour)
        return {};
    switch (banner.page) {
    case 3:
        return {{QStringLiteral("**this is the history page.** every download lives here. search by title, "
                                "platform, date, or project label."),
                 QStringLiteral("you can filter to a specific source, export the full library as CSV, or copy a "
                                "citation with one right-click.")},
                4};
    case 4:
        return {{QStringLiteral("you can **right-click the film icon** next to any clip to generate a proxy — a "
                                "lightweight copy for editing. you can even rip to audio.")},
                0};
    // Page 5, the highest that bannerFor() gives. Its first line is HTML, so the rich flag must go
    // with it or the view would set it as Markdown.
    default:
        return {{proxyIconsLine(), QStringLiteral("you can also drag the icon straight into your editing program.")},
                10,
                true};
    }
}

void HistoryAndReportsPresenter::appeared()
{
    if (m_appeared)
        return;
    m_appeared = true;
    logWindowEvent(QStringLiteral("history & reports view appeared"), m_tab);
}

void HistoryAndReportsPresenter::rememberWindowSize(QSize size)
{
    Q_EMIT windowSizeLeft(size);
}

void HistoryAndReportsPresenter::next()
{
    const HistoryTourBanner now = banner();
    if (now.kind == HistoryTourBanner::Kind::Sync) {
        m_defaults.setOnboardingReportStep(8);
        // The presenter is the timer's context: if it is destroyed during the delay, the close
        // request is dropped.
        QTimer::singleShot(closeDelayMs, this, [this] { Q_EMIT windowCloseRequested(); });
        return;
    }
    if (now.kind != HistoryTourBanner::Kind::Tour)
        return;
    if (now.page < 5) {
        m_defaults.setOnboardingMainStep(now.page + 1);
        return;
    }
    // On to the report tour, over the demo timeline.
    m_defaults.setOnboardingReportStep(0);
    // Set after the report step is reset: with a leftover 7, the other order would make
    // bannerFor() give the sync banner in between. While step is still 1, the report step is not
    // looked at.
    m_defaults.setOnboardingStep(2);
    // The keys already stand on the report tour here, so a failed write leaves no banner, and the
    // tab and timeline as they were.
    const std::optional<QUrl> timeline = m_writeTimeline();
    if (!timeline)
        return;
    m_timeline = timeline->toLocalFile();
    m_fromDemo = true;
    onKeyChanged(); // demo mode now holds on its own
    showReportTab();
}

void HistoryAndReportsPresenter::showReportTab()
{
    // The tour may start while the window shows a report of the user's own: the tab is already
    // the selected one, and only its timeline changed.
    if (m_tab == HistoryTab::SourceReport)
        Q_EMIT timelineChanged();
    else
        setSelectedTab(HistoryTab::SourceReport);
}

void HistoryAndReportsPresenter::previous()
{
    const HistoryTourBanner now = banner();
    if (!now.showPrev)
        return;
    if (now.kind == HistoryTourBanner::Kind::Sync) {
        m_defaults.setOnboardingReportStep(6);
        // A window opened on the sync step (from the main window, or after a restart) holds no
        // timeline: the report tab would show only its drop zone, without the tour's banner.
        if (m_timeline.isEmpty()) {
            if (const std::optional<QUrl> timeline = m_writeTimeline()) {
                m_timeline = timeline->toLocalFile();
                m_fromDemo = true;
                onKeyChanged();
                showReportTab();
                return;
            }
        }
        // Reached with a timeline already held, or when the demo one could not be written; either
        // way m_timeline stays as it is.
        setSelectedTab(HistoryTab::SourceReport);
        return;
    }
    m_defaults.setOnboardingMainStep(m_defaults.onboardingMainStep() - 1);
}

void HistoryAndReportsPresenter::skipTour()
{
    m_defaults.setOnboardingStep(3);
    m_defaults.setTourSkipHintVisible(true);
    DemoProject::remove(m_library);
}

void HistoryAndReportsPresenter::logWindowEvent(const QString &message, HistoryTab tab)
{
    m_diagnostics.log(DiagnosticsLevel::Info, DiagnosticsCategory::Window, message,
                      {{QStringLiteral("tab"), historyTabText(tab)}});
}

void HistoryAndReportsPresenter::switchToHistoryTab()
{
    // Logged even when history is already on show; setSelectedTab() adds its own entry only if the
    // tab changes.
    logWindowEvent(QStringLiteral("history/report tab switched by notification"), HistoryTab::History);
    setSelectedTab(HistoryTab::History);
}

// Different keys can give the same result: a main step going from 5 to 6 stays on page 5, and a
// tour step going from 1 to 2 keeps the demo rows. Comparing with the stored values avoids a
// needless demoRowsChanged(), on which the view would throw away and rebuild the history tab.
void HistoryAndReportsPresenter::onKeyChanged()
{
    const HistoryTourBanner now = banner();
    if (now != m_banner) {
        m_banner = now;
        Q_EMIT bannerChanged();
    }
    const bool demo = showsDemoRows();
    if (demo != m_showedDemoRows) {
        m_showedDemoRows = demo;
        Q_EMIT demoRowsChanged();
    }
}
