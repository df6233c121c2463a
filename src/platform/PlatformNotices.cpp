#include "PlatformNotices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QGuiApplication>
#include <QSoundEffect>
#include <QUrl>
#include <QVariantMap>

PlatformNotices::PlatformNotices(QObject *parent)
    : QObject(parent)
{
}

PlatformNotices::~PlatformNotices() = default;

void PlatformNotices::playSound(const QString &name)
{
    const QString resource = QStringLiteral(":/sounds/%1.wav").arg(name);
    if (!QFile::exists(resource))
        return;
    QSoundEffect *effect = m_sounds.value(name);
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        m_sounds.insert(name, effect);
    }
    effect->play();
}

void PlatformNotices::showNotification(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvantis"));
    call << QStringLiteral("Corvantis") << uint(0) << QStringLiteral("corvantis") << title << body
         << QStringList() << hints << int(-1);
    // Fire and forget: a missing server must not hold anything up.
    bus.asyncCall(call);
}

bool PlatformNotices::applicationIsActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}
