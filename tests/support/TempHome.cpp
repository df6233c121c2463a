#include "TempHome.h"

#include "SettleBetweenTests.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// The process's own home, made once by isolateProcess; it outlives every test of the process.
QTemporaryDir *processHome = nullptr;

void pointEnvironmentAt(const QString &root)
{
    const auto set = [&](const char *name, const QString &relative) {
        const QString path = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_STATE_HOME", QStringLiteral(".local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Without a user-dirs file Qt falls back to $HOME/Videos, which is what the tests expect.
    qunsetenv("XDG_VIDEOS_DIR");
}

// Where pointEnvironmentAt(root) puts the standard settings file.
QString settingsFileUnder(const QString &root)
{
    return root + QStringLiteral("/.config/Corvantis/Corvantis.conf");
}

// The desktop's openers and its session bus, whatever this machine has installed: a test that
// reaches "show in folder" or "open in browser" runs a stand-in that notes its arguments in
// `folder`/opened.log and ends at once, and no test talks to the real desktop's file manager or
// notification server. Tests that need those services start their own bus and stand-ins.
void standInForDesktop(const QString &folder)
{
    QDir().mkpath(folder);
    const QString log = folder + QStringLiteral("/opened.log");
    for (const char *tool : {"xdg-open", "gio", "gnome-open", "kde-open", "kde-open5", "kfmclient",
                             "exo-open", "gvfs-open", "notify-send", "x-www-browser", "sensible-browser"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(tool);
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        script.write(QStringLiteral("#!/bin/sh\necho \"$0 $*\" >> '%1'\nexit 0\n").arg(log).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder) + (path.isEmpty() ? QByteArray() : ':' + path));
    for (const char *name : {"BROWSER", "DEFAULT_BROWSER"})
        qunsetenv(name);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder) + "/no-session-bus");
}

} // namespace

TempHome::TempHome()
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvantis-test-XXXXXX")))
{
    pointEnvironmentAt(m_dir->path());
}

TempHome::~TempHome()
{
    // Leave the environment pointing at the process home, so nothing made later finds its places
    // in this folder after it is removed.
    if (processHome)
        pointEnvironmentAt(processHome->path());
}

QString TempHome::path(const QString &relative) const
{
    return relative.isEmpty() ? root() : root() + QLatin1Char('/') + relative;
}

QString TempHome::settingsFile() const
{
    return settingsFileUnder(root());
}

QString TempHome::processSettingsFile()
{
    return processHome ? settingsFileUnder(processHome->path())
                       : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/Corvantis/Corvantis.conf");
}

void TempHome::isolateProcess()
{
    if (processHome)
        return;
    // The folder outlives every test of the process; the OS temp cleaner or the exit hook removes it.
    processHome = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/corvantis-proc-XXXXXX"));
    const QByteArray path = QFile::encodeName(processHome->path());
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, path);
    standInForDesktop(processHome->path() + QStringLiteral("/desktop"));
    std::atexit([] { delete processHome; });
}

TempHomeTest::TempHomeTest()
    : m_settings(std::make_unique<Defaults>(TempHome::processSettingsFile()))
{
}

TempHomeTest::~TempHomeTest()
{
    // Work the test left on the pool may still write through the library's log, and a window it
    // closed, on its way to deletion, still holds the library and the settings.
    SettleBetweenTests::settle();
    m_library.reset();
    m_settings.reset();
}

Library &TempHomeTest::library() const
{
    if (!m_library) {
        m_library = std::make_unique<Library>(settings());
        // Its signals are delivered on the main thread, whichever thread asked for it first.
        if (QCoreApplication *app = QCoreApplication::instance(); app && m_library->thread() != app->thread())
            m_library->moveToThread(app->thread());
    }
    return *m_library;
}

void TempHomeTest::SetUp()
{
    m_home = std::make_unique<TempHome>();
    m_settings->useFile(m_home->settingsFile());
}

void TempHomeTest::TearDown()
{
    // The home's file gets every change made to it while the folder is there; what the fixture
    // still holds writes to the process's home once it is gone.
    m_settings->useFile(TempHome::processSettingsFile());
    m_home.reset();
}

QString TempHomeTest::homePath(const QString &relative) const
{
    return m_home->path(relative);
}

QString TempHomeTest::writeFile(const QString &relative, const QByteArray &contents) const
{
    const QString path = relative.startsWith(QLatin1Char('/')) ? relative : homePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(contents);
    return path;
}

void TempHomeTest::installStandInTools() const
{
    for (const char *tool : {"yt-dlp", "ffmpeg"}) {
        const QString path = BinaryManager::binDir() + QLatin1Char('/') + QLatin1String(tool);
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
}

QByteArray TempHomeTest::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
