/*
 * Keeps the state behind the help page and tells the view through signals when to read it again.
 * Construction takes over what an earlier screen left in Defaults, and pageShown() later turns
 * that into a scroll request and a heading animation. Tool updates run in a ToolInstallFlow whose
 * changes, like those of the pulse, all arrive as updateCoreChanged. Restoring starts with a
 * background listing of the backups, which is handed to the view by signal; the outcome comes back
 * through setRestoreResult().
 */
#include "HelpPageModel.h"

#include "base/AppBus.h"
#include "base/BuildTimestamp.h"
#include "base/Defaults.h"
#include "HelpTexts.h"
#include "records/Library.h"
#include "SampleProject.h"
#include "tools/AppUpdateManager.h"
#include "tools/ToolLocator.h"
#include "widgets/HuePulse.h"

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

HelpPageModel::HelpPageModel(HelpPageServices services, QObject *parent)
    : QObject(parent)
    , m_buildStamp(services.buildStamp)
    , m_pulse(new HuePulse(this, HuePulse::oneTurn))
    , m_services(services)
{
    // The hand-over is one-shot: a stored "false" is left in place, anything true or any anchor
    // is consumed by this page.
    Defaults &defaults = Defaults::shared();
    // Read before the key is removed, and kept for the life of the page, since the scroll target
    // and the heading tone both depend on it afterwards.
    m_cameFromError = defaults.helpOpenedFromError();
    if (m_cameFromError)
        defaults.remove(Defaults::Key::HelpOpenedFromError);
    if (defaults.contains(Defaults::Key::HelpScrollAnchor)) {
        m_scrollAnchor = defaults.helpScrollAnchor();
        defaults.remove(Defaults::Key::HelpScrollAnchor);
    }

    const ToolLocator &locator = services.locator ? *services.locator : ToolLocator::process();
    ToolInstallFlow::LibraryFolder folder = services.libraryFolder;
    // The default asks for the current library at each call, so the flow follows a library that
    // changes after the page was built.
    if (!folder)
        folder = [] { return Library::current().folder(); };
    m_tools = std::make_unique<ToolInstallFlow>(locator, std::move(folder));

    connect(m_pulse, &HuePulse::changed, this, &HelpPageModel::updateCoreChanged);
    connect(m_tools.get(), &ToolInstallFlow::isInstallingChanged, this, &HelpPageModel::updateCoreChanged);
    connect(m_tools.get(), &ToolInstallFlow::showUpdateResultChanged, this, &HelpPageModel::updateCoreChanged);
}

// A run still under way goes on to its end when the page goes: the flow outlives the page in
// its own task only as long as its futures hold it, so it is handed to the event loop.
HelpPageModel::~HelpPageModel()
{
    // An idle flow is simply deleted with m_tools. For a running one, release() has to come first,
    // or the member's destruction would delete the flow in mid-run; the continuation then deletes
    // it on the application's thread.
    if (m_tools && m_tools->isInstalling()) {
        ToolInstallFlow *running = m_tools.release();
        running->installOrUpdate().then(QCoreApplication::instance(), [running] { running->deleteLater(); });
    }
}

std::optional<QString> HelpPageModel::scrollTarget() const
{
    // Coming from an error wins over a stored anchor, even when both were handed over.
    if (m_cameFromError)
        return HelpTexts::updateCoreHeading;
    return m_scrollAnchor;
}

void HelpPageModel::pageShown()
{
    if (const std::optional<QString> target = scrollTarget()) {
        // The anchor is copied because the target is gone when the timer fires. With this as
        // context, a page deleted before then gets no call.
        QTimer::singleShot(m_scrollDelayMs, this, [this, anchor = *target] { Q_EMIT scrollRequested(anchor); });
    }
    if (m_cameFromError)
        startUpdateCoreAnimation();
}

void HelpPageModel::startUpdateCoreAnimation()
{
    m_pulse->start();
}

HelpPageModel::HeadingTone HelpPageModel::updateCoreHeadingTone() const
{
    // Without an error the heading stays plain. After one it sweeps while the pulse runs and shows
    // the accent whenever it does not.
    if (!m_cameFromError)
        return HeadingTone::Default;
    return m_pulse->isAnimating() ? HeadingTone::Sweep : HeadingTone::Accent;
}

QColor HelpPageModel::updateCoreSweepColor() const
{
    return m_pulse->color();
}

void HelpPageModel::pressUpdateCore()
{
    // The flow publishes everything the section shows; its result is not read here.
    m_tools->installOrUpdate();
}

// Depends on the two flags alone, so each look can be had without a flow. With installing false
// and showUpdateResult true, the button is enabled and the log stays open, with no tint or
// spinner.
HelpPageModel::UpdateCoreLook HelpPageModel::updateCoreLook(bool installing, bool showUpdateResult)
{
    UpdateCoreLook look;
    look.buttonLabel = installing ? QStringLiteral("updating...") : HelpTexts::updateCoreHeading;
    look.buttonEnabled = !installing;
    look.tinted = installing;
    look.logShown = installing || showUpdateResult;
    look.spinnerShown = installing;
    return look;
}

HelpPageModel::UpdateCoreLook HelpPageModel::updateCoreLook() const
{
    return updateCoreLook(m_tools->isInstalling(), m_tools->showUpdateResult());
}

QString HelpPageModel::versionLine(const QString &version, const QString &build, const QString &stamp)
{
    // An empty version or build becomes a question mark, while the stamp goes in as it is: "2.1",
    // "" and "x" give "v2.1 (?)  · build x". One arg() call fills all places at once, so a percent
    // sign in a value is not taken for a place.
    return QStringLiteral("v%1 (%2)  \u00b7 build %3").arg(orQuestionMark(version), orQuestionMark(build), stamp);
}

QString HelpPageModel::appVersionString() const
{
    return versionLine(QCoreApplication::applicationVersion(), buildNumber(), m_buildStamp);
}

QString HelpPageModel::toolsLine(const QString &engineVersion, const QString &ffmpegVersion)
{
    // Each tool falls back on its own, so one missing version leaves the other readable.
    return QStringLiteral("yt-dlp %1  \u00b7  ffmpeg %2 (system or managed)")
        .arg(orNotAvailable(engineVersion), orNotAvailable(ffmpegVersion));
}

QString HelpPageModel::toolsVersionLine() const
{
    return toolsLine(ToolLocator::cachedVersion(QStringLiteral("yt-dlp")),
                     ToolLocator::cachedVersion(QStringLiteral("ffmpeg")));
}

void HelpPageModel::loadDemoProject()
{
    SampleProject::loadDemoProject(m_services.showSourceReport);
}

Library &HelpPageModel::library() const
{
    return m_services.library ? *m_services.library : Library::current();
}

void HelpPageModel::requestRestore()
{
    // A press while a listing is under way is dropped, so one listing opens one sheet.
    if (m_listing)
        return;
    m_listing = true;
    // Every backup is read whole to count its rows: off the GUI thread, and the sheet opens with
    // the list in hand, so no empty state shows while it is read.
    QtConcurrent::run(&BackupManager::availableBackups)
        .then(QCoreApplication::instance(), [self = QPointer<HelpPageModel>(this)](const QList<BackupManager::Backup> &backups) {
            // The context is the application, not the page, so this runs even after the page is
            // gone; the QPointer is null by then.
            if (!self)
                return;
            // Cleared before the signal, so that a slot may ask for a new listing at once.
            self->m_listing = false;
            Q_EMIT self->restoreSheetRequested(backups);
        });
}

void HelpPageModel::setRestoreResult(const QString &text)
{
    m_restoreResult = text;
    Q_EMIT restoreResultChanged();
}

bool HelpPageModel::isSuccessLine(const QString &text)
{
    // Success is told by the wording alone, case included: "3 items restored" counts, "Restore
    // failed" does not. Result texts have to keep to this, and a failure text must not contain the
    // word.
    return text.contains(QStringLiteral("restored"));
}

bool HelpPageModel::hasAppUpdater() const
{
    // A callback in the services decides alone, and the update manager is then not asked.
    if (m_services.hasAppUpdater)
        return m_services.hasAppUpdater();
    return AppUpdateManager::shared().updaterController() != nullptr;
}

void HelpPageModel::openSettings()
{
    // The callback replaces the bus message; the two are never both used.
    if (m_services.showSettings)
        m_services.showSettings();
    else
        AppBus::shared().postOpenSettingsWindow();
}
