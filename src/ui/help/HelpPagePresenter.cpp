/*
 * Drives the help page from a library and settings passed in by the caller. The constructor takes
 * the one-time hand-over out of the settings and wires the install flow and the pulse to a single
 * change signal; pageShown() then acts on the hand-over, so it belongs after the view has
 * connected to scrollRequested. The view draws the update section from updateCoreLook() and the
 * heading calls each time updateCoreChanged arrives. Backups are listed on a worker and delivered
 * to the view by signal.
 */
#include "ui/help/HelpPagePresenter.h"

#include "core/base/BuildTimestamp.h"
#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "core/tools/AppUpdateManager.h"
#include "core/tools/ToolLocator.h"
#include "ui/help/HelpTexts.h"
#include "ui/help/SampleProject.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/widgets/HuePulse.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

namespace {

QString orQuestionMark(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

QString orNotAvailable(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("n/a") : text;
}

} // namespace

// The pulse is a child of the presenter and goes with it, while the flow sits in a unique_ptr so
// that the destructor can let go of it.
HelpPagePresenter::HelpPagePresenter(Library &library, Defaults &defaults, HelpPageServices services, QObject *parent)
    : QObject(parent)
    , m_buildStamp(services.buildStamp)
    , m_pulse(new HuePulse(this, HuePulse::oneTurn))
    , m_library(library)
    , m_services(services)
{
    // The hand-over is one-shot: a stored "false" is left in place, anything true or any anchor
    // is consumed by this page.
    m_cameFromError = defaults.helpOpenedFromError();
    if (m_cameFromError)
        defaults.remove(Defaults::Key::HelpOpenedFromError);
    // Taken out even when the error flag is set and the anchor will not be used, so it cannot turn
    // up on a later visit.
    if (defaults.contains(Defaults::Key::HelpScrollAnchor)) {
        m_scrollAnchor = defaults.helpScrollAnchor();
        defaults.remove(Defaults::Key::HelpScrollAnchor);
    }

    const ToolLocator &locator = services.locator ? *services.locator : ToolLocator::process();
    ToolInstallFlow::LibraryFolder folder = services.libraryFolder;
    // Holds the library by reference. The library must therefore outlive the flow, which can live
    // longer than this presenter when a run is under way at the end.
    if (!folder)
        folder = [&library] { return library.folder(); };
    m_tools = std::make_unique<ToolInstallFlow>(locator, defaults, std::move(folder));

    // The three sources share one signal without details, so the view reads the whole section
    // again on each.
    connect(m_pulse, &HuePulse::changed, this, &HelpPagePresenter::updateCoreChanged);
    connect(m_tools.get(), &ToolInstallFlow::isInstallingChanged, this, &HelpPagePresenter::updateCoreChanged);
    connect(m_tools.get(), &ToolInstallFlow::showUpdateResultChanged, this, &HelpPagePresenter::updateCoreChanged);
}

// A run still under way goes on to its end when the page goes: the flow outlives the page in
// its own task only as long as its futures hold it, so it is handed to the event loop.
HelpPagePresenter::~HelpPagePresenter()
{
    // Only a running flow is handed over. Once released it belongs to the continuation, which runs
    // on the application's thread when the future finishes and deletes it from the event loop.
    if (m_tools && m_tools->isInstalling()) {
        ToolInstallFlow *running = m_tools.release();
        running->installOrUpdate().then(QCoreApplication::instance(), [running] { running->deleteLater(); });
    }
}

std::optional<QString> HelpPagePresenter::scrollTarget() const
{
    // The error flag comes first; otherwise the stored anchor is used, and with neither there is
    // no target and pageShown() asks for no scroll.
    if (m_cameFromError)
        return HelpTexts::updateCoreHeading;
    return m_scrollAnchor;
}

void HelpPagePresenter::pageShown()
{
    if (const std::optional<QString> target = scrollTarget()) {
        // Fires later from the event loop, with its own copy of the anchor, and is dropped if the
        // presenter goes first.
        QTimer::singleShot(m_scrollDelayMs, this, [this, anchor = *target] { Q_EMIT scrollRequested(anchor); });
    }
    // Does not wait for the delayed scroll: the pulse starts at once.
    if (m_cameFromError)
        startUpdateCoreAnimation();
}

void HelpPagePresenter::startUpdateCoreAnimation()
{
    m_pulse->start();
}

HelpPagePresenter::HeadingTone HelpPagePresenter::updateCoreHeadingTone() const
{
    if (!m_cameFromError)
        return HeadingTone::Default;
    // The accent is the resting tone after an error, so the heading stays marked once the pulse
    // has ended.
    return m_pulse->isAnimating() ? HeadingTone::Sweep : HeadingTone::Accent;
}

QColor HelpPagePresenter::updateCoreSweepColor() const
{
    return m_pulse->color();
}

void HelpPagePresenter::pressUpdateCore()
{
    // The flow publishes everything the section shows; its result is not read here.
    m_tools->installOrUpdate();
}

// The log outlasts the run: true and false show it with the spinner and a disabled button, false
// and true keep it with the button enabled again, and false for both hides it.
HelpPagePresenter::UpdateCoreLook HelpPagePresenter::updateCoreLook(bool installing, bool showUpdateResult)
{
    UpdateCoreLook look;
    look.buttonLabel = installing ? QStringLiteral("updating...") : HelpTexts::updateCoreHeading;
    look.buttonEnabled = !installing;
    look.tinted = installing;
    look.logShown = installing || showUpdateResult;
    look.spinnerShown = installing;
    return look;
}

HelpPagePresenter::UpdateCoreLook HelpPagePresenter::updateCoreLook() const
{
    return updateCoreLook(m_tools->isInstalling(), m_tools->showUpdateResult());
}

QString HelpPagePresenter::versionLine(const QString &version, const QString &build, const QString &stamp)
{
    // Empty parts show as question marks, so "3.0", "41" and "s" give "v3.0 (41)  · build s", and
    // an empty build gives "(?)" in place of empty brackets.
    return QStringLiteral("v%1 (%2)  \u00b7 build %3").arg(orQuestionMark(version), orQuestionMark(build), stamp);
}

QString HelpPagePresenter::appVersionString() const
{
    return versionLine(QCoreApplication::applicationVersion(), buildNumber(), m_buildStamp);
}

QString HelpPagePresenter::toolsLine(const QString &engineVersion, const QString &ffmpegVersion)
{
    // An empty version reads "n/a": "" and "7.1" give "yt-dlp n/a  ·  ffmpeg 7.1 (system or
    // managed)".
    return QStringLiteral("yt-dlp %1  \u00b7  ffmpeg %2 (system or managed)")
        .arg(orNotAvailable(engineVersion), orNotAvailable(ffmpegVersion));
}

QString HelpPagePresenter::toolsVersionLine() const
{
    // Read through the flow, so the line uses the settings the flow works with. This needs
    // m_tools, which is set in the constructor and released only in the destructor.
    const Defaults &settings = m_tools->settings();
    return toolsLine(ToolLocator::cachedVersion(settings, QStringLiteral("yt-dlp")),
                     ToolLocator::cachedVersion(settings, QStringLiteral("ffmpeg")));
}

void HelpPagePresenter::loadDemoProject()
{
    SampleProject::loadDemoProject(m_services.navigator);
}

void HelpPagePresenter::requestRestore()
{
    // Stays set from the press until the list arrives, which keeps repeated presses from starting
    // further reads and opening further sheets.
    if (m_listing)
        return;
    m_listing = true;
    // Every backup is read whole to count its rows: off the GUI thread, and the sheet opens with
    // the list in hand, so no empty state shows while it is read.
    WorkPool::run(&BackupManager::availableBackups)
        .then(QCoreApplication::instance(), [self = QPointer<HelpPagePresenter>(this)](const QList<BackupManager::Backup> &backups) {
            // Runs on the application's thread even if the presenter was deleted during the read;
            // the list is then dropped.
            if (!self)
                return;
            // Reset ahead of the signal, so a request made from a connected slot is not refused.
            self->m_listing = false;
            Q_EMIT self->restoreSheetRequested(backups);
        });
}

void HelpPagePresenter::setRestoreResult(const QString &text)
{
    // Stored before the signal, so slots read the new text. The signal goes out even when the text
    // is unchanged.
    m_restoreResult = text;
    Q_EMIT restoreResultChanged();
}

bool HelpPagePresenter::isSuccessLine(const QString &text)
{
    // Looks for the lower-case word anywhere in the line, so the texts passed to
    // setRestoreResult() must use it for success and avoid it for failure.
    return text.contains(QStringLiteral("restored"));
}

bool HelpPagePresenter::hasAppUpdater() const
{
    // When set, the callback's answer is final, whether true or false; the shared manager is asked
    // only without one.
    if (m_services.hasAppUpdater)
        return m_services.hasAppUpdater();
    return AppUpdateManager::shared().updaterController() != nullptr;
}

void HelpPagePresenter::openSettings()
{
    // With no navigator the call does nothing.
    if (m_services.navigator)
        m_services.navigator->showSettings();
}
