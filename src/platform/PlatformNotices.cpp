/*
 * Plays bundled sounds, sends desktop notifications over the session bus and tells whether the
 * application is active. A sound is made at its first use and kept by name for the next. A
 * notification takes two asynchronous calls: the server is asked for its capabilities, and the
 * handler of that reply sends the text in the form the server reads.
 */
#include "platform/PlatformNotices.h"

#include "platform/MediaModule.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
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
    // A name with no bundled file ends here, before the media module is loaded for it.
    if (!QFile::exists(resource))
        return;
    QObject *effect = m_sounds.value(name);
    if (!effect) {
        effect = MediaModule::createSound(QUrl(QStringLiteral("qrc") + resource), this);
        if (!effect)
            return;
        // The sound is a child of this object, so the hash holds a plain pointer and deletes
        // nothing.
        m_sounds.insert(name, effect);
    }
    MediaModule::playSound(effect);
}

void PlatformNotices::showNotification(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    // The body holds outside text (titles, file names). A server that announces "body-markup"
    // reads it as markup, so it is escaped for those and sent as it stands to the others.
    QDBusMessage ask = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    // The reply comes after this function has returned, so the strings are captured by value. With
    // this object as the context, the handler does not run once the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, service, path, title, body] {
        watcher->deleteLater();
        // Fire and forget: a missing server must not hold anything up.
        if (watcher->isError())
            return;
        const QStringList capabilities = QDBusReply<QStringList>(*watcher).value();
        const bool markup = capabilities.contains(QStringLiteral("body-markup"));
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvantis"));
        // The id 0 asks for a new notification instead of replacing one, and -1 leaves its
        // duration to the server.
        call << QStringLiteral("Corvantis") << uint(0) << QStringLiteral("corvantis") << title
             << (markup ? body.toHtmlEscaped() : body) << QStringList() << hints << int(-1);
        QDBusConnection::sessionBus().asyncCall(call);
    });
}

bool PlatformNotices::applicationIsActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}
