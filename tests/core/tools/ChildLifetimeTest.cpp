// A child tool ends with the program that started it: a killed Corvantis leaves no download
// engine or media processor running on as an orphan.

#include "TempHome.h"
#include "WaitFor.h"

#include "core/tools/ChildCapture.h"

#include <QFile>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the process runs: it exists and is no zombie waiting for a parent to reap it.
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const qsizetype afterName = fields.lastIndexOf(')');
    return afterName > 0 && fields.mid(afterName + 2, 1) != "Z" && fields.mid(afterName + 2, 1) != "X";
}

// Waits up to `ms` for `pid` to end, on the event itself: a pidfd turns readable when its process
// exits. A process already gone and reaped has no pidfd to open.
bool endsWithin(pid_t pid, int ms)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return !isRunning(pid);
    pollfd ended{fd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, ms);
    ::close(fd);
    return ready == 1;
}

class ChildLifetimeTest : public TempHomeTest
{
};

} // namespace

TEST_F(ChildLifetimeTest, AChildToolEndsWhenTheProgramIsKilled)
{
    const QString pidFile = homePath(QStringLiteral("tool.pid"));
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The program, waiting for a tool that would run for ten minutes.
        ChildCapture::run(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1.part' && mv '%1.part' '%1' && exec sleep 600").arg(pidFile)},
                          std::chrono::minutes(10));
        ::_exit(0);
    }
    ASSERT_TRUE(waitFor([&pidFile] { return QFile::exists(pidFile); }));
    const pid_t tool = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(tool, 0);
    EXPECT_TRUE(isRunning(tool));

    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_TRUE(endsWithin(tool, kEventLimitMs));
    EXPECT_FALSE(isRunning(tool));
    if (isRunning(tool))
        ::kill(tool, SIGKILL); // nothing the test started outlives it
}
