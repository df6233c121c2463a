#include "platform/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace FileManager {

namespace {

// An opener still running after this long has found a program to show the folder with.
constexpr int openerVerdictMs = 10000;

void openWithDesktop(const QString &folder, const std::function<void()> &notShown)
{
    openAddress(QUrl::fromLocalFile(folder), notShown);
}

void openFolder(const QString &path, const std::function<void()> &notShown)
{
    openWithDesktop(QFileInfo(path).absolutePath(), notShown);
}

void openFolderItself(const QString &folder, const std::function<void()> &notShown)
{
    openWithDesktop(folder, notShown);
}

// Asks the file manager over D-Bus to show `path` with `method`. The call goes out whether the
// service runs or is only activatable: most desktops start their file manager on demand. Where
// the bus has no such service, or it refuses, `fallback` runs instead.
void askFileManager(const QString &method, const QString &path, std::function<void()> notShown,
                    void (*fallback)(const QString &, const std::function<void()> &))
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback(path, notShown);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, method);
    call.setAutoStartService(true);
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, path, fallback, notShown = std::move(notShown)] {
                         if (watcher->isError())
                             fallback(path, notShown);
                         watcher->deleteLater();
                     });
}

} // namespace

// The desktop's opener. QDesktopServices::openUrl only starts it and reports success whatever it
// then says ("no method available"), so it is run here and its exit status read.
void openAddress(const QUrl &address, std::function<void()> notOpened)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (notOpened)
            notOpened();
        return;
    }
    // Owned by the application: an opener still running when the program ends is ended with it,
    // never left behind as an orphan or a leak.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({address.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto failed = [notOpened, reported = std::make_shared<bool>(false)] {
        if (!*reported && notOpened) {
            *reported = true;
            notOpened();
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failed();
            process->deleteLater();
        }
    });
    // The opener may stay in the foreground as long as the program it started: past the verdict
    // time it is left running, unheard, until it ends or the program does.
    QTimer::singleShot(openerVerdictMs, process, [process] {
        if (process->state() != QProcess::NotRunning) {
            process->disconnect();
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        }
    });
    process->start();
}

void reveal(const QString &path, std::function<void()> notShown)
{
    askFileManager(QStringLiteral("ShowItems"), path, std::move(notShown), &openFolder);
}

void showFolder(const QString &folder, std::function<void()> notShown)
{
    askFileManager(QStringLiteral("ShowFolders"), folder, std::move(notShown), &openFolderItself);
}

} // namespace FileManager
