#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

namespace {

void openFolder(const QString &path, const std::function<void()> &notShown)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())) && notShown)
        notShown();
}

void openFolderItself(const QString &folder, const std::function<void()> &notShown)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && notShown)
        notShown();
}

// Asks the file manager over D-Bus to show `path` with `method`; where none answers, or it
// refuses, `fallback` runs instead.
void askFileManager(const QString &method, const QString &path, std::function<void()> notShown,
                    void (*fallback)(const QString &, const std::function<void()> &))
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, method);
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [watcher, path, fallback, notShown = std::move(notShown)] {
                             if (watcher->isError())
                                 fallback(path, notShown);
                             watcher->deleteLater();
                         });
        return;
    }
    fallback(path, notShown);
}

} // namespace

void reveal(const QString &path, std::function<void()> notShown)
{
    askFileManager(QStringLiteral("ShowItems"), path, std::move(notShown), &openFolder);
}

void showFolder(const QString &folder, std::function<void()> notShown)
{
    askFileManager(QStringLiteral("ShowFolders"), folder, std::move(notShown), &openFolderItself);
}

} // namespace FileManager
