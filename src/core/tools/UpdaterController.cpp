#include "core/tools/UpdaterController.h"

#include "core/base/Defaults.h"

UpdaterController::UpdaterController(const QString &feedUrl, const QString &publicKey, QObject *parent)
    : QObject(parent)
    , m_feedUrl(feedUrl)
    , m_publicKey(publicKey)
{
}

bool UpdaterController::automaticallyChecksForUpdates() const
{
    return Defaults::shared().automaticallyChecksForUpdates();
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    if (automaticallyChecksForUpdates() == on)
        return;
    Defaults::shared().setAutomaticallyChecksForUpdates(on);
    Q_EMIT automaticallyChecksForUpdatesChanged(on);
}

void UpdaterController::checkForUpdates()
{
    Q_EMIT checkRequested(m_feedUrl);
}
