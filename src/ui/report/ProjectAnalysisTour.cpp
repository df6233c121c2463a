#include "ProjectAnalysisModel.h"

#include "base/AppBus.h"
#include "base/Defaults.h"
#include "support/DemoProject.h"
#include "support/TourFinish.h"

void ProjectAnalysisModel::followTourKeys()
{
    m_tour.finish = &::finishTour;
    m_tour.removeDemo = &DemoProject::remove;
    const auto current = [this] {
        return reportTourBanner(m_fromDemo, m_defaults.onboardingStep(), m_defaults.onboardingReportStep());
    };
    m_tourBanner = current();
    // Another window may move the tour (the main window's banner, the history tab's sync step):
    // the banner follows the keys, whoever wrote them.
    connect(&m_defaults, &Defaults::changed, this, [this, current](Defaults::Key key) {
        if (key != Defaults::Key::OnboardingStep && key != Defaults::Key::OnboardingReportStep)
            return;
        const ReportTourBanner now = current();
        if (now == m_tourBanner)
            return;
        m_tourBanner = now;
        Q_EMIT tourBannerChanged();
    });
}

void ProjectAnalysisModel::tourButtonClicked(ReportTourButton button)
{
    if (!m_tourBanner.shown)
        return;
    const ReportTourMove move = reportTourMove(m_defaults.onboardingReportStep(), button);
    if (move.format)
        setFormat(*move.format);
    if (move.openCaptionMockup)
        setShowCaptionMockup(true);
    if (move.reportStep)
        m_defaults.setOnboardingReportStep(*move.reportStep);
    if (move.restart) {
        m_defaults.setOnboardingStep(0);
        m_defaults.setOnboardingReportStep(0);
        m_defaults.setOnboardingMainStep(0);
        m_tour.removeDemo();
    }
    if (move.showSkipHint)
        m_defaults.setTourSkipHintVisible(true);
    // Last: the history tab deletes this screen once it has switched, and the window closes.
    if (move.switchToHistoryTab)
        AppBus::shared().postSwitchToHistoryTab();
    if (move.finish)
        finishTour();
}

void ProjectAnalysisModel::finishTour()
{
    m_tour.finish(m_defaults);
    Q_EMIT windowCloseRequested();
}
