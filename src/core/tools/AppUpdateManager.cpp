#include "core/tools/AppUpdateManager.h"

#include "core/base/Endpoints.h"
#include "core/tools/UpdaterController.h"

#include <QCoreApplication>

namespace {

// The release build fills in the key that signs its update feed; the feed address is the
// "appUpdateFeed" endpoint. Left as they are, updates stay unconfigured.
const char kUpdatePublicKey[] = "";

// What the project template holds until its updater setup has been run.
const QString kFeedPlaceholder = QStringLiteral("YOUR_USERNAME");
const QString kKeyPlaceholder = QStringLiteral("YOUR_PUBLIC_KEY");

QString feedUrl()
{
    return Endpoints::base(Endpoint::AppUpdateFeed).toString();
}

QString publicKey()
{
    return QString::fromLatin1(kUpdatePublicKey);
}

} // namespace

AppUpdateManager &AppUpdateManager::shared()
{
    static AppUpdateManager *instance = new AppUpdateManager;
    return *instance;
}

AppUpdateManager::AppUpdateManager()
{
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
    if (!hasRequiredConfig(feedUrl(), publicKey()))
        m_statusMessage = notConfiguredNotice();
}

void AppUpdateManager::useSettings(Defaults &settings)
{
    if (m_controller || !hasRequiredConfig(feedUrl(), publicKey()))
        return;
    m_controller = new UpdaterController(feedUrl().trimmed(), publicKey().trimmed(), settings, this);
}

bool AppUpdateManager::hasRequiredConfig(const QString &feedUrl, const QString &publicKey)
{
    const QString feed = feedUrl.trimmed();
    const QString key = publicKey.trimmed();
    return !feed.isEmpty() && !key.isEmpty() && !feed.contains(kFeedPlaceholder)
        && !key.contains(kKeyPlaceholder);
}

QString AppUpdateManager::notConfiguredNotice()
{
    return QStringLiteral("this build updates through the system: new versions of Corvantis come with your "
                          "system's software updates.");
}

// The user asked for a check: the answer says where updates come from, never how a publisher
// would set a feed up.
UpdateConfigurationAlert AppUpdateManager::configurationAlert(const QString &message)
{
    return {QStringLiteral("updates come from the system"), message, QStringLiteral("ok")};
}

bool AppUpdateManager::automaticallyChecksForUpdates() const
{
    return m_controller && m_controller->automaticallyChecksForUpdates();
}

void AppUpdateManager::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(on);
}

void AppUpdateManager::checkForUpdates()
{
    if (m_controller) {
        setStatusMessage({});
        m_controller->checkForUpdates();
        return;
    }
    setStatusMessage(notConfiguredNotice());
    Q_EMIT configurationAlertRequested(configurationAlert(m_statusMessage));
}

void AppUpdateManager::setStatusMessage(const QString &message)
{
    if (m_statusMessage == message)
        return;
    m_statusMessage = message;
    Q_EMIT statusMessageChanged(message);
}
