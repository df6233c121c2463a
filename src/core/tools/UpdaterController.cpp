/*
 * Passes update checks on as a signal carrying the feed address, and reads and writes the
 * automatic-check choice straight through the settings, with no copy of its own.
 */
#include "core/tools/UpdaterController.h"

#include "core/base/Defaults.h"

UpdaterController::UpdaterController(const QString &feedUrl, const QString &publicKey, Defaults &settings,
                                     QObject *parent)
    : QObject(parent)
    , m_feedUrl(feedUrl)
    , m_publicKey(publicKey)
    , m_settings(settings)
{
}

bool UpdaterController::automaticallyChecksForUpdates() const
{
    return m_settings.automaticallyChecksForUpdates();
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    // An unchanged choice neither writes nor signals, so a listener that sets the same value again
    // starts no loop.
    if (automaticallyChecksForUpdates() == on)
        return;
    m_settings.setAutomaticallyChecksForUpdates(on);
    Q_EMIT automaticallyChecksForUpdatesChanged(on);
}

void UpdaterController::checkForUpdates()
{
    Q_EMIT checkRequested(m_feedUrl);
}
