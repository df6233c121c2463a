/*
 * Gathers stored preferences, the updater's state and a few short-lived flags into one set of
 * values for the general settings, and passes the user's actions back to Defaults and
 * AppUpdateManager. Stored values are read afresh by their getters, while the pulse, the "opened"
 * flag and the banner flag are held here. The last two are switched off again by single-shot
 * timers. Listeners get a changed() without an argument, so they read the getters again rather
 * than learn what moved.
 */
#include "GeneralPaneModel.h"

#include "base/Defaults.h"
#include "main/rules/TourState.h"
#include "support/BookmarkletPage.h"
#include "support/TourFinish.h"
#include "tools/AppUpdateManager.h"
#include "tools/UpdaterController.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

GeneralPaneModel::GeneralPaneModel(Defaults &defaults, AppUpdateManager &updates, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_updates(updates)
    , m_bookmarkletPulseOn(defaults.onboardingBookmarkletFlash())
{
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        // The flash key goes through setPulse(), which stays silent when the value is already
        // held. The other listed keys have no copy here, so changed() is enough to have them read
        // again.
        switch (key) {
        case Defaults::Key::OnboardingBookmarkletFlash:
            setPulse(m_defaults.onboardingBookmarkletFlash());
            break;
        case Defaults::Key::OnboardingStep:
        case Defaults::Key::OnboardingReportStep:
        case Defaults::Key::NotificationShowTitle:
            Q_EMIT changed();
            break;
        default:
            break;
        }
    });
    connect(&updates, &AppUpdateManager::statusMessageChanged, this, &GeneralPaneModel::changed);
    if (UpdaterController *controller = updates.updaterController())
        connect(controller, &UpdaterController::automaticallyChecksForUpdatesChanged, this, &GeneralPaneModel::changed);
}

bool GeneralPaneModel::tourCardShown() const
{
    return tourPosition(m_defaults.onboardingStep(), m_defaults.onboardingMainStep(), m_defaults.onboardingReportStep(), 0)
               .stop
        == TourStop::Settings;
}

bool GeneralPaneModel::notificationShowTitle() const
{
    return m_defaults.notificationShowTitle();
}

void GeneralPaneModel::setNotificationShowTitle(bool on)
{
    m_defaults.setNotificationShowTitle(on);
}

bool GeneralPaneModel::automaticallyChecksForUpdates() const
{
    return m_updates.automaticallyChecksForUpdates();
}

void GeneralPaneModel::setAutomaticallyChecksForUpdates(bool on)
{
    m_updates.setAutomaticallyChecksForUpdates(on);
    // Without an updater nothing changed: the switch is told to show off again.
    Q_EMIT changed();
}

QString GeneralPaneModel::updateStatus() const
{
    return m_updates.statusMessage();
}

void GeneralPaneModel::checkForUpdates()
{
    m_updates.checkForUpdates();
}

void GeneralPaneModel::finishTour()
{
    ::finishTour(m_defaults);
    setPulse(false);
    m_showCompletionBanner = true;
    Q_EMIT changed();
    // Tied to this object, so the timer is dropped if the model goes first. The length is taken at
    // this moment; a later setDeadlines() leaves a running timer as it is.
    QTimer::singleShot(m_bannerFor, this, [this] {
        m_showCompletionBanner = false;
        Q_EMIT changed();
    });
}

void GeneralPaneModel::installBookmarklet()
{
    openBookmarkletInstaller();
    m_bookmarkletOpened = true;
    // If this write comes back through the Defaults::changed handler, the pulse is already off and
    // the direct setPulse() below finds nothing to do.
    m_defaults.setOnboardingBookmarkletFlash(false);
    setPulse(false);
    Q_EMIT changed();
    QTimer::singleShot(m_openedFor, this, [this] {
        m_bookmarkletOpened = false;
        Q_EMIT changed();
    });
}

void GeneralPaneModel::openBookmarkletInstaller()
{
    const QString path = BookmarkletPage::pagePath();
    if (path.isEmpty())
        return;
    BookmarkletPage::write(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void GeneralPaneModel::setDeadlines(std::chrono::milliseconds opened, std::chrono::milliseconds banner)
{
    m_openedFor = opened;
    m_bannerFor = banner;
}

void GeneralPaneModel::setPulse(bool on)
{
    // Equal values end here, so the stored setting and a direct call can both report the same
    // change with one signal.
    if (m_bookmarkletPulseOn == on)
        return;
    m_bookmarkletPulseOn = on;
    Q_EMIT changed();
}
