/*
 * Carries out the debug panel's buttons: it writes made-up failures to the failed-download store
 * and announces them on the app bus, steers the history and help windows, and sets the guided
 * tour's keys. One fixed sample table feeds both the failures and the list of help anchors.
 * Switching a sample changes the store and the bus first, then the set of active addresses, and
 * ends with activeChanged so that a view can redraw. Tour values take another path: the setters
 * only write to the settings, whose own change signal comes back as tourValuesChanged.
 */
#include "ui/debug/DebugPanelPresenter.h"

#include "core/records/Library.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/history/LibraryBannerText.h"
#include "core/records/FailedDownloadStore.h"
#include "core/support/DemoProject.h"
#include "core/tools/DownloadErrorClassifier.h"
#include "ui/help/SampleProject.h"
#include "ui/shell/WindowNavigator.h"

#include <algorithm>

DebugPanelPresenter::DebugPanelPresenter(Defaults &settings, Library &library, WindowNavigator &navigator, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_library(library)
    , m_navigator(navigator)
{
    // Listening to the settings, instead of signalling from the setters, also catches tour steps
    // written elsewhere. Changes to other keys are dropped.
    connect(&settings, &Defaults::changed, this, [this](Defaults::Key key, const QString &) {
        if (key == Defaults::Key::OnboardingStep || key == Defaults::Key::OnboardingMainStep
            || key == Defaults::Key::OnboardingReportStep)
            Q_EMIT tourValuesChanged();
    });
}

// Label and address both serve as keys: the active set tells samples apart by address, the panel's
// rows by label. A new entry therefore needs a value of its own for each. The table is static, so
// the returned reference stays valid.
const QList<DebugSample> &DebugPanelPresenter::samples()
{
    // Public hosts of each platform; nothing is ever contacted.
    static const QList<DebugSample> table = {
        {QStringLiteral("403 / network block"), QStringLiteral("ERROR: HTTP Error 403: Forbidden"),
         QStringLiteral("https://www.instagram.com/p/debug403/")},
        {QStringLiteral("429 / rate limit"), QStringLiteral("ERROR: HTTP Error 429: Too Many Requests"),
         QStringLiteral("https://www.tiktok.com/@user/video/debug429")},
        {QStringLiteral("private video"), QStringLiteral("ERROR: This video is private."),
         QStringLiteral("https://www.youtube.com/watch?v=debugpriv")},
        {QStringLiteral("video unavailable"), QStringLiteral("ERROR: Video unavailable"),
         QStringLiteral("https://www.youtube.com/watch?v=debugunav")},
        {QStringLiteral("age-gated"), QStringLiteral("ERROR: Sign in to confirm your age."),
         QStringLiteral("https://www.youtube.com/watch?v=debugage")},
        {QStringLiteral("extractor broken"), QStringLiteral("ERROR: Unable to extract initial player response"),
         QStringLiteral("https://www.tiktok.com/@user/video/debugext")},
        {QStringLiteral("timeout"), QStringLiteral("Download timed out after 15 minutes (watchdog)"),
         QStringLiteral("https://vimeo.com/debugtimeout")},
        {QStringLiteral("no internet"), QStringLiteral("Network is unreachable"),
         QStringLiteral("https://www.youtube.com/watch?v=debugnet")},
        {QStringLiteral("generic"), QStringLiteral("Something went wrong: exit code 1"), QString()},
    };
    return table;
}

QStringList DebugPanelPresenter::anchors()
{
    QStringList list;
    for (const DebugSample &sample : samples()) {
        const QString anchor = classifyDownloadError(sample.raw).faqAnchor;
        // Samples may share an anchor; the first one adds it and later ones are skipped.
        if (!list.contains(anchor))
            list.append(anchor);
    }
    // Makes the order independent of the order of the sample table.
    std::sort(list.begin(), list.end());
    return list;
}

QList<QPair<QString, LibraryIntegritySummary>> DebugPanelPresenter::bannerSummaries()
{
    // Takes the counts in the order not logged, missing, orphaned: summary(2, 1, 3) stands for two
    // files not logged, one missing file and three orphaned entries.
    auto summary = [](qint64 notLogged, qint64 missing, qint64 orphaned) {
        LibraryIntegritySummary s;
        s.csvMissingFiles = notLogged;
        s.missingLoggedFiles = missing;
        s.orphanedMetadata = orphaned;
        return s;
    };
    return {{QStringLiteral("no issues"), summary(0, 0, 0)},
            {QStringLiteral("3 not logged"), summary(3, 0, 0)},
            {QStringLiteral("2 missing files"), summary(0, 2, 0)},
            {QStringLiteral("1 orphaned"), summary(0, 0, 1)},
            {QStringLiteral("all three"), summary(2, 1, 3)}};
}

DebugBannerPreview DebugPanelPresenter::fakeBanner(const LibraryIntegritySummary &summary)
{
    DebugBannerPreview preview;
    // Files that no record accounts for are not issues: only the banner's own counts are.
    preview.ok = !LibraryBannerText::showsIntegrityBanner(summary);
    preview.symbol = preview.ok ? QStringLiteral("checkmark.circle") : QStringLiteral("checklist.unchecked");
    preview.title = preview.ok ? QStringLiteral("library integrity: ok") : LibraryBannerText::integrityTitle(summary);
    // A text appears only for a count above zero. The summary (3, 0, 0) gives "3 not logged" and
    // "adopt"; (0, 2, 0) gives the missing-files text alone.
    if (summary.csvMissingFiles > 0)
        preview.furtherTexts.append(QStringLiteral("%1 not logged").arg(summary.csvMissingFiles));
    if (summary.missingLoggedFiles > 0)
        preview.furtherTexts.append(LibraryBannerText::missingFilesText(summary));
    if (summary.orphanedMetadata > 0)
        preview.furtherTexts.append(LibraryBannerText::orphansText(summary));
    // Tests the same count again so that "adopt" lands behind the other texts. The view recognises
    // it by exactly this string.
    if (summary.csvMissingFiles > 0)
        preview.furtherTexts.append(QStringLiteral("adopt"));
    return preview;
}

const QStringList &DebugPanelPresenter::filterVideoIds()
{
    static const QStringList ids = {QStringLiteral("debug-vid-001"), QStringLiteral("debug-vid-002"),
                                    QStringLiteral("debug-vid-003")};
    return ids;
}

void DebugPanelPresenter::inject(const DebugSample &sample)
{
    // The store call comes before the post, so code that answers the bus message runs after it.
    FailedDownloadStore::log(sample.url, sample.raw);
    AppBus::shared().postDebugInjectError(sample.label, sample.raw);
}

void DebugPanelPresenter::retract(const DebugSample &sample)
{
    // Undoes inject by the same keys: the address for the store, the label for the bus.
    FailedDownloadStore::remove(sample.url);
    AppBus::shared().postDebugClearError(sample.label);
}

void DebugPanelPresenter::trigger(const DebugSample &sample)
{
    inject(sample);
    // Triggering an active sample logs and posts it once more, while the set still holds its
    // address once.
    m_activeURLs.insert(sample.url);
    Q_EMIT activeChanged();
}

void DebugPanelPresenter::off(const DebugSample &sample)
{
    // An inactive sample is left alone, so a record from an earlier panel is not removed here;
    // clearAll does that.
    if (!isActive(sample))
        return;
    retract(sample);
    m_activeURLs.remove(sample.url);
    Q_EMIT activeChanged();
}

void DebugPanelPresenter::triggerAll()
{
    for (const DebugSample &sample : samples())
        inject(sample);
    // The set is completed before the one signal below, so a view redraws once for the whole batch
    // and finds every sample active.
    for (const DebugSample &sample : samples())
        m_activeURLs.insert(sample.url);
    Q_EMIT activeChanged();
}

void DebugPanelPresenter::clearAll()
{
    // Every sample, active or not: records an earlier panel made go too.
    for (const DebugSample &sample : samples())
        retract(sample);
    m_activeURLs.clear();
    Q_EMIT activeChanged();
}

void DebugPanelPresenter::openAnchor(const QString &anchor)
{
    m_navigator.showHelp(anchor);
}

void DebugPanelPresenter::triggerFilter()
{
    // The history tab is asked for before the filter is sent to it.
    m_navigator.switchToHistoryTab();
    m_navigator.filterHistoryToSources(filterVideoIds(), {});
    // Each press sends the filter again, but the flag turns true once and is never set back here,
    // so the signal goes out a single time in a presenter's life.
    if (!m_filterActive) {
        m_filterActive = true;
        Q_EMIT filterActiveChanged();
    }
}

void DebugPanelPresenter::resetTour()
{
    // Three separate writes: a listener may see the first key at zero while the others still hold
    // their old values.
    m_settings.setOnboardingStep(0);
    m_settings.setOnboardingMainStep(0);
    m_settings.setOnboardingReportStep(0);
}

void DebugPanelPresenter::setStep(qint64 step) { m_settings.setOnboardingStep(step); }

void DebugPanelPresenter::setMainStep(qint64 step) { m_settings.setOnboardingMainStep(step); }

void DebugPanelPresenter::setReportStep(qint64 step) { m_settings.setOnboardingReportStep(step); }

QString DebugPanelPresenter::valuesLine() const
{
    const Defaults &d = m_settings;
    // Each arg call fills the lowest marker left, so the calls have to follow the order of %1, %2
    // and %3.
    return QStringLiteral("step: %1  mainStep: %2  reportStep: %3")
        .arg(d.onboardingStep())
        .arg(d.onboardingMainStep())
        .arg(d.onboardingReportStep());
}

void DebugPanelPresenter::reloadHistory() { AppBus::shared().postDownloadComplete(); }

void DebugPanelPresenter::removeDemoData() { DemoProject::remove(m_library); }

bool DebugPanelPresenter::triggerFullDemo()
{
    return SampleProject::loadDemoProject(&m_navigator);
}
