/*
 * Serves the General tab: getters read Defaults and AppUpdateManager directly, and actions write
 * back to them or start the tour's end and the bookmarklet page. Three flags live here, for the
 * banner, the "opened" label and the pulse. Each route, whether a stored key, an updater signal or
 * a timer, ends in changed(), after which the view reads everything again. Opening the page goes
 * through a replaceable function that may report failure later, which then comes out as
 * bookmarkletNotOpened().
 */
#include "ui/settings/GeneralPanePresenter.h"

#include "core/records/Library.h"
#include "core/base/Defaults.h"
#include "core/support/BookmarkletPage.h"
#include "core/support/TourFinish.h"
#include "core/tools/AppUpdateManager.h"
#include "core/tools/UpdaterController.h"
#include "platform/FileManager.h"
#include "ui/main/rules/TourState.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

GeneralPanePresenter::GeneralPanePresenter(Defaults &defaults, Library &library, AppUpdateManager &updates, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_library(library)
    , m_updates(updates)
    , m_bookmarkletPulseOn(defaults.onboardingBookmarkletFlash())
    , m_openPage([](const QUrl &page, std::function<void()> notOpened) {
        FileManager::openAddress(page, std::move(notOpened));
    })
{
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        // Only the pulse is mirrored in a member, so its key must update that copy; for the other
        // listed keys the signal alone makes the view fetch the new value.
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
    connect(&updates, &AppUpdateManager::statusMessageChanged, this, &GeneralPanePresenter::changed);
    if (UpdaterController *controller = updates.updaterController())
        connect(controller, &UpdaterController::automaticallyChecksForUpdatesChanged, this, &GeneralPanePresenter::changed);
}

bool GeneralPanePresenter::tourCardShown() const
{
    // Worked out from the stored steps at each call, so there is no cached answer to keep in step
    // with Defaults.
    return tourPosition(m_defaults.onboardingStep(), m_defaults.onboardingMainStep(), m_defaults.onboardingReportStep(), 0)
               .stop
        == TourStop::Settings;
}

bool GeneralPanePresenter::notificationShowTitle() const
{
    return m_defaults.notificationShowTitle();
}

void GeneralPanePresenter::setNotificationShowTitle(bool on)
{
    m_defaults.setNotificationShowTitle(on);
}

bool GeneralPanePresenter::automaticallyChecksForUpdates() const
{
    return m_updates.automaticallyChecksForUpdates();
}

void GeneralPanePresenter::setAutomaticallyChecksForUpdates(bool on)
{
    m_updates.setAutomaticallyChecksForUpdates(on);
    // Without an updater nothing changed: the switch is told to show off again.
    Q_EMIT changed();
}

QString GeneralPanePresenter::updateStatus() const
{
    return m_updates.statusMessage();
}

void GeneralPanePresenter::checkForUpdates()
{
    m_updates.checkForUpdates();
}

void GeneralPanePresenter::finishTour()
{
    ::finishTour(m_defaults, m_library);
    setPulse(false);
    m_showCompletionBanner = true;
    Q_EMIT changed();
    // The presenter is the timer's context object, so the lambda can't run on a destroyed one.
    QTimer::singleShot(m_bannerFor, this, [this] {
        m_showCompletionBanner = false;
        Q_EMIT changed();
    });
}

void GeneralPanePresenter::installBookmarklet()
{
    // The opener may keep the failure callback and call it after the settings window has gone. The
    // guarded pointer turns null then, and the report is dropped instead of reaching a deleted
    // object.
    QPointer<GeneralPanePresenter> self(this);
    openBookmarkletInstaller(m_openPage, [self](const QUrl &page) {
        if (self)
            Q_EMIT self->bookmarkletNotOpened(page.toString());
    });
    m_bookmarkletOpened = true;
    m_defaults.setOnboardingBookmarkletFlash(false);
    setPulse(false);
    Q_EMIT changed();
    QTimer::singleShot(m_openedFor, this, [this] {
        m_bookmarkletOpened = false;
        Q_EMIT changed();
    });
}

void GeneralPanePresenter::openBookmarkletInstaller(const PageOpener &open,
                                                    std::function<void(const QUrl &page)> notOpened)
{
    const QString path = BookmarkletPage::pagePath();
    // An empty std::function would throw when called, so a missing opener is turned away before
    // the page is written.
    if (path.isEmpty() || !open)
        return;
    BookmarkletPage::write(path);
    const QUrl page = QUrl::fromLocalFile(path);
    // Fits the opener's callback without arguments to one that takes the address. Both captures
    // are held by value, since the callback can outlive this call.
    open(page, [notOpened = std::move(notOpened), page] {
        if (notOpened)
            notOpened(page);
    });
}

void GeneralPanePresenter::setDeadlines(std::chrono::milliseconds opened, std::chrono::milliseconds banner)
{
    m_openedFor = opened;
    m_bannerFor = banner;
}

void GeneralPanePresenter::setPulse(bool on)
{
    if (m_bookmarkletPulseOn == on)
        return;
    m_bookmarkletPulseOn = on;
    Q_EMIT changed();
}
