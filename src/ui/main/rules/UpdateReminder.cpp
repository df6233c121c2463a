/*
 * Decides once, in the constructor, whether the reminder is visible; after that it can only be
 * hidden. checkNow and turnOn do their work and then end in dismiss, which stores the dismissal
 * under the current launch count, so it does not carry over to a later launch.
 */
#include "ui/main/rules/UpdateReminder.h"

#include "core/base/Defaults.h"
#include "core/tools/AppUpdateManager.h"
#include "core/tools/UpdaterController.h"

bool UpdateReminder::shouldShow(qint64 launchCount, bool dismissedThisLaunch, std::optional<bool> autoChecks)
{
    // Launches 5, 10 and 15 pass. 0 is divisible by 5 as well, hence the lower bound.
    if (launchCount < 1 || launchCount % 5 != 0)
        return false;
    // Without an updater (no update feed in this build) updates come through the system: the
    // reminder would only lead to a note on how to publish one.
    if (!autoChecks || *autoChecks)
        return false;
    return !dismissedThisLaunch;
}

UpdateReminder::UpdateReminder(Defaults &settings, QObject *parent)
    : UpdateReminder(settings, AppUpdateManager::shared().updaterController(), parent)
{
}

UpdateReminder::UpdateReminder(Defaults &settings, UpdaterController *controller, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_controller(controller)
{
    const Defaults &defaults = settings;
    const qint64 launch = defaults.appLaunchCount();
    std::optional<bool> autoChecks;
    if (m_controller)
        autoChecks = m_controller->automaticallyChecksForUpdates();
    m_visible = shouldShow(launch, defaults.autoUpdateReminderDismissedOnLaunch(launch), autoChecks);
}

void UpdateReminder::checkNow()
{
    AppUpdateManager::shared().checkForUpdates();
    dismiss();
}

void UpdateReminder::turnOn()
{
    // The QPointer turns null when the controller is deleted, so this also covers one that has
    // gone since construction.
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(true);
    dismiss();
}

void UpdateReminder::dismiss()
{
    Defaults &defaults = m_settings;
    defaults.setAutoUpdateReminderDismissedOnLaunch(defaults.appLaunchCount(), true);
    // The dismissal is stored on each call, but the signal goes out only on the change from
    // visible to hidden.
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT visibleChanged(false);
}
