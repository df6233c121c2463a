/*
 * Runs small shell scripts as child processes and checks that each way a run can end comes back as
 * a ChildExit value in the future. Kind, status and error text are compared for a normal exit, a
 * cancel, a program that cannot be started and a runner destroyed midway.
 */
#include "StepFixture.h"
#include "WaitFor.h"

#include "core/download/ChildExit.h"

#include <gtest/gtest.h>

class ChildExitTest : public StepTest
{};

TEST_F(ChildExitTest, EveryEndOfAChildIsReportedNeverThrown)
{
    const QString started = homePath(QStringLiteral("sleeper.started"));
    // The marker file shows that the child is up, and exec puts sleep in the shell's place, so a
    // signal to the child reaches the sleep itself.
    const QString sleeper =
        script(QStringLiteral("sleeper"), "touch '" + QFile::encodeName(started) + "'\nexec sleep 30\n");
    struct Case
    {
        const char *name;
        QString program;
        bool dropRunner;
        ChildExit::Kind kind;
        int status;
    };
    const Case cases[] = {
        {"exit 3", script(QStringLiteral("three"), "exit 3\n"), false, ChildExit::Kind::Exited, 3},
        {"stopped", sleeper, false, ChildExit::Kind::Exited, 15},
        {"missing", homePath(QStringLiteral("tools/missing")), false, ChildExit::Kind::NotStarted,
         0},
        {"relative path", QStringLiteral("sh"), false, ChildExit::Kind::NotStarted, 0},
        {"runner destroyed", sleeper, true, ChildExit::Kind::Abandoned, 0},
    };
    for (const Case &c : cases) {
        auto runner = std::make_unique<ProcessRunner>();
        QFuture<ChildExit> future = runChild(runner.get(), c.program, {}, {}, {});
        if (c.dropRunner || c.status == 15) {
            // The child is running.
            ASSERT_TRUE(waitFor([&started] { return QFile::exists(started); })) << c.name;
            // Removed so that the next case with this script waits for its own child.
            QFile::remove(started);
        }
        if (c.dropRunner)
            runner.reset();
        else if (c.status == 15)
            runner->cancel();
        const ChildExit exit = settle(future);
        EXPECT_EQ(exit.kind, c.kind) << c.name;
        EXPECT_EQ(exit.status, c.status) << c.name;
        EXPECT_EQ(exit.error.isEmpty(), c.kind != ChildExit::Kind::NotStarted) << c.name;
    }
}
