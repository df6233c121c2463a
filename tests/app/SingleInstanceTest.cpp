#include "WaitFor.h"

#include "app/SingleInstance.h"

#include "NoPrivateFolder.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Claim = SingleInstance::Claim;

class SingleInstanceTest : public TempHomeTest
{
};

TEST_F(SingleInstanceTest, LaterCopyHandsItsMessageToTheFirstOverAnOwnerOnlySocket)
{
    const QString path = homePath(QStringLiteral("instance.socket"));
    SingleInstance first(path);
    ASSERT_EQ(first.claim(QString()), Claim::Primary);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());

    QSignalSpy received(&first, &SingleInstance::messageReceived);
    SingleInstance second(path);
    EXPECT_EQ(second.claim(QStringLiteral("corvantis://add?url=https%3A%2F%2Fexample.com")), Claim::HandedOver);
    ASSERT_TRUE(received.wait(kEventLimitMs));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("corvantis://add?url=https%3A%2F%2Fexample.com"));

    // A plain second start sends an empty message: the first copy only comes forward.
    SingleInstance third(path);
    EXPECT_EQ(third.claim(QString()), Claim::HandedOver);
    ASSERT_TRUE(received.wait(kEventLimitMs));
    EXPECT_EQ(received.last().first().toString(), QString());
}

// A message the hand-over cannot carry whole is never cut into another one: the first copy
// receives nothing and only comes forward.
TEST_F(SingleInstanceTest, AMessageThatDoesNotFitIsHandedOverAsNothing)
{
    const QString path = homePath(QStringLiteral("instance.socket"));
    SingleInstance first(path);
    ASSERT_EQ(first.claim(QString()), Claim::Primary);
    QSignalSpy received(&first, &SingleInstance::messageReceived);

    const QString address = QStringLiteral("corvantis://add?url=https%3A%2F%2Fexample.com%2F");
    const QString longest = address + QString(SingleInstance::maxMessageBytes - 1 - address.size(), QLatin1Char('a'));
    const QStringList messages{longest, longest + QLatin1Char('a'),
                               address + QStringLiteral("v\ncorvantis://add?url=https%3A%2F%2Fother.example")};
    const QStringList expected{longest, QString(), QString()};
    for (const QString &message : messages) {
        SingleInstance later(path);
        EXPECT_EQ(later.claim(message), Claim::HandedOver);
        ASSERT_TRUE(received.wait(kEventLimitMs));
    }
    QStringList got;
    for (const QList<QVariant> &signal : received)
        got << signal.first().toString();
    EXPECT_EQ(got, expected);
}

TEST_F(SingleInstanceTest, SocketLeftBehindByADeadCopyIsTakenOver)
{
    const QString path = homePath(QStringLiteral("instance.socket"));
    // A bound socket file that nobody listens on, as a crashed copy leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(size_t(encoded.size()), sizeof(address.sun_path));
    std::copy(encoded.cbegin(), encoded.cend(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance copy(path);
    EXPECT_EQ(copy.claim(QString()), Claim::Primary);
    SingleInstance later(path);
    EXPECT_EQ(later.claim(QString()), Claim::HandedOver);
}

// A copy that holds the lock but does not answer (still starting, or hung) is never run beside.
TEST_F(SingleInstanceTest, ACopyHoldingTheLockIsNeverRunBeside)
{
    const QString path = homePath(QStringLiteral("instance.socket"));
    const int held = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    SingleInstance later(path, nullptr, 300);
    EXPECT_EQ(later.claim(QString()), Claim::Unavailable);
    EXPECT_FALSE(QFile::exists(path));

    // Once the holder is gone, the next copy runs.
    ::close(held);
    SingleInstance next(path, nullptr, 300);
    EXPECT_EQ(next.claim(QString()), Claim::Primary);
}

// Two real copies of the program: the second passes the address of the URL scheme to the first
// and exits 0 without counting a launch.
TEST_F(SingleInstanceTest, SecondProgramHandsItsAddressToTheRunningOne)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The main window reports each address it receives on this logging category.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvantis.address.debug=true"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(TestPaths::program(), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(SingleInstance::defaultSocketPath()); }, kEventLimitMs));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(TestPaths::program(), {QStringLiteral("corvantis://download?url=https://example.com/v")});
    ASSERT_TRUE(second.waitForFinished(kEventLimitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray firstOutput;
    const bool received = QTest::qWaitFor(
        [&] {
            firstOutput += first.readAllStandardError();
            return firstOutput.contains("address received: \"https://example.com/v\"");
        },
        kEventLimitMs);
    EXPECT_TRUE(received) << firstOutput.toStdString();

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kEventLimitMs));
    EXPECT_EQ(first.exitCode(), 0);
    const QSettings settings(homePath(QStringLiteral(".config/Corvantis/Corvantis.conf")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("appLaunchCount")).toLongLong(), 1);
}

// Without a private folder there is no socket anyone else could not reach: no lock file, no
// socket is made anywhere, and the copy runs on its own.
TEST_F(SingleInstanceTest, WithoutAPrivateFolderTheCopyRunsAlone)
{
    const NoPrivateFolder none(homePath());
    ASSERT_TRUE(none.ready());
    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
    SingleInstance copy(SingleInstance::defaultSocketPath());
    EXPECT_EQ(copy.claim(QString()), Claim::Primary);
    EXPECT_FALSE(QFile::exists(QStringLiteral(".lock")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/instance.socket")));
}

} // namespace
