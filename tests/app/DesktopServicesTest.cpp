#include "WaitFor.h"

#include "platform/FileManager.h"
#include "platform/PlatformNotices.h"

#include "TempHome.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <csignal>
#include <sys/types.h>

namespace {

// A notification server on the private bus that says which capabilities it has and keeps the
// bodies it was sent.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities;
    QStringList bodies;

Q_SIGNALS:
    void notified();

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        bodies.append(body);
        Q_EMIT notified();
        return uint(bodies.size());
    }
};

// One private session bus for the whole program, started before anything asks for the session
// bus, so that no test reaches the real desktop's. Its service folder holds an activatable
// org.freedesktop.FileManager1 whose launcher each test writes.
class DesktopServicesTest : public TempHomeTest
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString dir = s_dir->path();
        QDir().mkpath(dir + QStringLiteral("/services"));
        write(dir + QStringLiteral("/bus.conf"),
              QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                             "<servicedir>%1/services</servicedir>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                             "</policy></busconfig>\n")
                  .arg(dir)
                  .toUtf8());
        write(dir + QStringLiteral("/services/fm.service"),
              QStringLiteral("[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=%1/launch-file-manager\n")
                  .arg(dir)
                  .toUtf8());
        // Forked, so that the bus lives apart from this process's children until the suite ends.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--fork"), QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1"),
                      QStringLiteral("--config-file=") + dir + QStringLiteral("/bus.conf")});
        daemon.waitForFinished(kEventLimitMs);
        const QList<QByteArray> printed = daemon.readAllStandardOutput().trimmed().split('\n');
        if (printed.size() != 2)
            ADD_FAILURE() << "no private bus: " << daemon.readAllStandardError().toStdString();
        const QByteArray address = printed.value(0).trimmed();
        s_daemonPid = printed.value(1).trimmed().toInt();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    }

    // Gone, or a zombie that only its new parent (not this process) can reap.
    static bool ended(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (::kill(pid, 0) != 0 || !stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    }

    static void TearDownTestSuite()
    {
        // The bus removes its socket as it ends; the folder goes after it.
        if (s_daemonPid > 0 && ::kill(s_daemonPid, SIGTERM) == 0) {
            EXPECT_TRUE(waitFor([] { return ended(s_daemonPid); }));
        }
        delete s_dir;
    }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString() << " "
            << QDBusConnection::sessionBus().lastError().message().toStdString();
        m_path = qgetenv("PATH");
        QDir().mkpath(homePath(QStringLiteral("bin")));
        qputenv("PATH", QFile::encodeName(homePath(QStringLiteral("bin"))));
    }

    void TearDown() override
    {
        qputenv("PATH", m_path);
        TempHomeTest::TearDown();
    }

    static void write(const QString &path, const QByteArray &text, bool executable = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // The file manager the bus starts on demand: the fake one, or a launcher that fails.
    void fileManagerStarts(bool starts)
    {
        write(s_dir->path() + QStringLiteral("/launch-file-manager"),
              starts ? QStringLiteral("#!/bin/sh\nexec '%1' '%2'\n")
                           .arg(TestPaths::fakeFileManager(), homePath(QStringLiteral("fm.log")))
                           .toUtf8()
                     : QByteArray("#!/bin/sh\nexit 1\n"),
              true);
    }

    // A desktop folder opener on PATH that records what it was given and exits with `code`.
    void folderOpenerExits(int code)
    {
        write(homePath(QStringLiteral("bin/xdg-open")),
              QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n")
                  .arg(homePath(QStringLiteral("opener.log")))
                  .arg(code)
                  .toUtf8(),
              true);
    }

    QByteArray m_path;
    static inline QTemporaryDir *s_dir = nullptr;
    static inline pid_t s_daemonPid = 0;
};

// A reveal has its verdict once the file manager's answer and any opener it fell back to have
// ended: both are the application's children until then.
bool revealSettled()
{
    const QObject *app = QCoreApplication::instance();
    return app->findChildren<QDBusPendingCallWatcher *>(Qt::FindDirectChildrenOnly).isEmpty()
        && app->findChildren<QProcess *>(Qt::FindDirectChildrenOnly).isEmpty();
}

TEST_F(DesktopServicesTest, RevealWhenNothingCanShowTheFolderSaysSo)
{
    struct Case {
        const char *name;
        std::optional<int> opener; // the folder opener's exit code; none when there is no opener
        bool shown;
    };
    const Case cases[] = {
        {"no opener at all", std::nullopt, false},
        {"opener without a method for folders", 3, false},
        {"opener that shows it", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fileManagerStarts(false);
        QFile::remove(homePath(QStringLiteral("bin/xdg-open")));
        QFile::remove(homePath(QStringLiteral("opener.log")));
        if (c.opener)
            folderOpenerExits(*c.opener);
        const QString file = writeFile(QStringLiteral("lib/clip.mp4"), "x");
        bool notShown = false;
        FileManager::reveal(file, [&notShown] { notShown = true; });
        // Either the opener ran and exited, or the failure was reported.
        ASSERT_TRUE(waitFor(revealSettled));
        EXPECT_EQ(notShown, !c.shown);
        if (c.opener) {
            EXPECT_EQ(readFile(homePath(QStringLiteral("opener.log"))).trimmed(),
                      QUrl::fromLocalFile(homePath(QStringLiteral("lib"))).toString().toUtf8());
        }
    }
}

// After the cases without a file manager: the one it starts stays on the bus a moment after it
// answers, and the case ends once it has left, so that it outlives neither the case nor the bus.
TEST_F(DesktopServicesTest, RevealStartsAnActivatableFileManagerThatIsNotRunning)
{
    fileManagerStarts(true);
    folderOpenerExits(0);
    const QString file = writeFile(QStringLiteral("lib/interview_raw.mov"), "x");
    bool notShown = false;
    FileManager::reveal(file, [&notShown] { notShown = true; });
    ASSERT_TRUE(waitFor([&] { return QFile::exists(homePath(QStringLiteral("fm.log"))); }));
    ASSERT_TRUE(waitFor(revealSettled));
    EXPECT_EQ(readFile(homePath(QStringLiteral("fm.log"))).trimmed(),
              QByteArray("ShowItems ") + QUrl::fromLocalFile(file).toString().toUtf8());
    EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("opener.log"))));
    EXPECT_FALSE(notShown);
    EXPECT_TRUE(waitFor([] {
        return !QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"));
    }));
}

TEST_F(DesktopServicesTest, NotificationBodyIsEscapedOnlyForServersThatReadMarkup)
{
    struct Case {
        const char *name;
        QStringList capabilities;
        QString expected;
    };
    const QString body = QStringLiteral("Flood & rescue <b>live</b>");
    const Case cases[] = {
        {"plain-text server", {QStringLiteral("body")}, body},
        {"markup server", {QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Flood &amp; rescue &lt;b&gt;live&lt;/b&gt;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDBusConnection server = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                               QStringLiteral("notification-server"));
        FakeNotificationServer fake;
        fake.capabilities = c.capabilities;
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        PlatformNotices notices;
        QSignalSpy notified(&fake, &FakeNotificationServer::notified);
        notices.showNotification(QStringLiteral("Download complete"), body);
        ASSERT_TRUE(notified.wait(kEventLimitMs));
        EXPECT_EQ(fake.bodies, QStringList{c.expected});

        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }
}

} // namespace

#include "DesktopServicesTest.moc"
