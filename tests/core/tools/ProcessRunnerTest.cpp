/*
 * Runs real shell scripts through the process runner and checks what its callers rely on: output
 * split into lines per stream, an exit status or an error through a future, cancelling, a time
 * limit, and a blocking form for worker threads. Most cases start a script, let the event loop
 * turn until the future finishes, then compare status and lines. The scripts print a word such as
 * "ready" when a case must not act before the child has got that far.
 */
#include "WaitFor.h"
#include "TempHome.h"

#include "core/tools/LineCollector.h"
#include "core/tools/ProcessRunner.h"

#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString shell = QStringLiteral("/bin/sh");

// Line callbacks hold a reference to this, so it has to outlive the run that fills it.
struct Output
{
    LineCollector out;
    LineCollector err;
};

// Waits with the event loop running, as a GUI caller's continuation would be called.
bool settle(const QFuture<int> &future, int timeoutMs = 60000)
{
    // False means the time ran out with the run still going. Callers check it before asking for
    // result(), which would otherwise block without turning the event loop.
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

QFuture<int> startScript(ProcessRunner &runner, const QString &script, Output &output,
                         const QStringList &scriptArguments = {},
                         const ProcessRunner::Environment &environment = {})
{
    // With "sh -c" the first word after the script becomes $0, so this extra "sh" makes the
    // caller's arguments start at $1.
    QStringList arguments{QStringLiteral("-c"), script, QStringLiteral("sh")};
    arguments += scriptArguments;
    return runner.run(
        shell, arguments, environment, [&](const QString &line) { output.out.append(line); },
        [&](const QString &line) { output.err.append(line); });
}

// Runs a script to its end. A run that outlasts the wait gives no value, which compares unequal to
// any expected status, so the test fails instead of hanging.
std::optional<int> runScript(const QString &script, Output &output,
                             const QStringList &scriptArguments = {},
                             const ProcessRunner::Environment &environment = {})
{
    ProcessRunner runner;
    QFuture<int> future = startScript(runner, script, output, scriptArguments, environment);
    if (!settle(future))
        return std::nullopt;
    return future.result();
}

} // namespace

class ProcessRunnerTest : public TempHomeTest
{};

TEST_F(ProcessRunnerTest, BothStreamsArriveAsLines)
{
    struct Case
    {
        const char *script;
        QStringList out;
        QStringList err;
    };
    // Octal 377 is the byte 0xff, which is never valid UTF-8, so the middle line of the third
    // script vanishes. Text without a closing line feed, like "b" in the first, still arrives as a
    // line.
    const Case cases[] = {
        {"printf 'a\\nb'", {QStringLiteral("a"), QStringLiteral("b")}, {}},
        {"printf 'a\\r\\nb\\r\\n' >&2", {}, {QStringLiteral("a\r"), QStringLiteral("b\r")}},
        {"printf 'good\\n\\377\\nalso good\\n'; printf '\\n\\n' >&2", {QStringLiteral("good"), QStringLiteral("also good")},
         {QStringLiteral(""), QStringLiteral("")}},
    };
    for (const Case &c : cases) {
        Output output;
        EXPECT_EQ(runScript(QString::fromUtf8(c.script), output), 0) << c.script;
        EXPECT_EQ(output.out.lines(), c.out) << c.script;
        EXPECT_EQ(output.err.lines(), c.err) << c.script;
    }
}

TEST_F(ProcessRunnerTest, StatusIsTheExitCodeOrTheSignalNumber)
{
    struct Case
    {
        const char *script;
        int status;
    };
    // "$$" is the shell's own process id, so the last two scripts kill themselves with SIGTERM
    // (15) and SIGKILL (9).
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 15}, {"kill -KILL $$", 9}};
    for (const Case &c : cases) {
        Output output;
        EXPECT_EQ(runScript(QString::fromUtf8(c.script), output), c.status) << c.script;
        EXPECT_TRUE(output.out.lines().isEmpty() && output.err.lines().isEmpty()) << c.script;
    }
}

TEST_F(ProcessRunnerTest, ProgramThatCannotStartFailsTheRunWithoutOutput)
{
    const QString plainFile = writeFile(QStringLiteral("tools/not-a-program"), "echo hi\n");
    // The bare "sh" has to fail as well, though a search of PATH would normally find it, and so
    // does the relative "bin/sh". The home folder itself stands for a path that exists but is no
    // program.
    const QString paths[] = {homePath(QStringLiteral("tools/missing")), plainFile, homePath(),
                             QStringLiteral("sh"), QStringLiteral("bin/sh"), QString()};
    for (const QString &path : paths) {
        ProcessRunner runner;
        int lines = 0;
        QFuture<int> future = runner.run(path, {QStringLiteral("-c"), QStringLiteral("echo hi")},
                                         {}, [&](const QString &) { ++lines; },
                                         [&](const QString &) { ++lines; });
        ASSERT_TRUE(settle(future, kEventLimitMs)) << path.toStdString();
        // The launch error travels inside the future and is thrown again here, not by run itself.
        EXPECT_THROW(future.result(), ProcessLaunchError) << path.toStdString();
        // Cancelling after the failed start must be harmless, and delivering pending events gives
        // a stray line its chance to be counted before the check.
        runner.cancel();
        deliverPending();
        EXPECT_EQ(lines, 0) << path.toStdString();
    }
}

TEST_F(ProcessRunnerTest, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    const QStringList arguments{QStringLiteral("two words"), QStringLiteral("\"quoted\" 'too'"),
                                QStringLiteral("$HOME"), QStringLiteral("; echo injected"),
                                QString(), QStringLiteral("*"), QStringLiteral("caf\u00e9")};
    Output output;
    // The quoted "$@" hands printf one word per argument, so seven arguments give seven lines, the
    // empty one included. Had another shell read them on the way, "$HOME" would be expanded and
    // "two words" would arrive as two lines.
    EXPECT_EQ(runScript(QStringLiteral("printf '%s\\n' \"$@\""), output, arguments), 0);
    EXPECT_EQ(output.out.lines(), arguments);
}

TEST_F(ProcessRunnerTest, GivenEnvironmentIsSetOverTheInheritedOne)
{
    // Set in the test's own process so that the child inherits them. They are unset at the end
    // because later cases run in the same process.
    qputenv("CORVANTIS_TEST_KEPT", "kept");
    qputenv("CORVANTIS_TEST_REPLACED", "old");
    const QString script = QStringLiteral(
        "echo \"$CORVANTIS_TEST_KEPT\"; echo \"$CORVANTIS_TEST_REPLACED\"; echo \"$CORVANTIS_TEST_NEW\"");

    Output inherited;
    EXPECT_EQ(runScript(script, inherited), 0);
    // The third variable does not exist yet, so its echo prints an empty line.
    EXPECT_EQ(inherited.out.lines(), (QStringList{QStringLiteral("kept"), QStringLiteral("old"), QStringLiteral("")}));

    Output merged;
    EXPECT_EQ(runScript(script, merged, {},
                        {{QStringLiteral("CORVANTIS_TEST_REPLACED"), QStringLiteral("new")},
                         {QStringLiteral("CORVANTIS_TEST_NEW"), QStringLiteral("added")}}),
              0);
    EXPECT_EQ(merged.out.lines(), (QStringList{QStringLiteral("kept"), QStringLiteral("new"), QStringLiteral("added")}));

    qunsetenv("CORVANTIS_TEST_KEPT");
    qunsetenv("CORVANTIS_TEST_REPLACED");
}

TEST_F(ProcessRunnerTest, CancelSendsSigtermAndTheRunEndsWhenTheChildDoes)
{
    struct Case
    {
        const char *script;
        int status;
        QStringList out;
    };
    // The first script ends through its own trap, so its status is 7 and not the signal's 15. In
    // the second, exec replaces the shell with sleep, so the signal hits the very process being
    // waited for.
    const Case cases[] = {
        // A child that handles SIGTERM proves which signal came, and still has its say.
        {"trap 'echo got TERM; exit 7' TERM; echo ready; while :; do sleep 0.05; done", 7,
         {QStringLiteral("ready"), QStringLiteral("got TERM")}},
        // Standard error, too, arrives while the child runs.
        {"echo ready >&2; exec sleep 30", 15, {QStringLiteral("ready")}},
    };
    for (const Case &c : cases) {
        ProcessRunner runner;
        QStringList out;
        // Cancelling on "ready" makes sure the trap is in place, since the script sets it before
        // printing. It also shows that the runner can be cancelled from inside its own line
        // callback.
        const auto onLine = [&](const QString &line) {
            out.append(line);
            if (line == QStringLiteral("ready"))
                runner.cancel();
        };
        QFuture<int> future =
            runner.run(shell, {QStringLiteral("-c"), QString::fromUtf8(c.script)}, {}, onLine, onLine);
        ASSERT_TRUE(settle(future, kEventLimitMs)) << c.script;
        EXPECT_EQ(future.result(), c.status) << c.script;
        EXPECT_EQ(out, c.out) << c.script;
        // Ending by cancel must not be mistaken for reaching the time limit.
        EXPECT_FALSE(runner.timedOut());
    }
}

TEST_F(ProcessRunnerTest, CancelOutsideARunDoesNothing)
{
    ProcessRunner runner;
    // This early cancel must not be remembered. If it were, the next run would be stopped during
    // its sleep and never print "done".
    runner.cancel();
    Output output;
    QFuture<int> future = startScript(runner, QStringLiteral("sleep 0.2; echo done"), output);
    ASSERT_TRUE(settle(future));
    EXPECT_EQ(future.result(), 0);
    EXPECT_EQ(output.out.lines(), QStringList{QStringLiteral("done")});
    // The same holds for a cancel that comes after the run has ended: the next one must still
    // finish with 0.
    runner.cancel();

    // The same runner runs again once its run has ended.
    future = startScript(runner, QStringLiteral("echo again"), output);
    ASSERT_TRUE(settle(future));
    EXPECT_EQ(future.result(), 0);
}

TEST_F(ProcessRunnerTest, ASecondRunWhileOneIsRunningIsRefused)
{
    ProcessRunner runner;
    Output output;
    QFuture<int> first = startScript(runner, QStringLiteral("exec sleep 30"), output);
    QFuture<int> second = startScript(runner, QStringLiteral("echo never"), output);
    // The refusal is immediate, so the second future is checked without waiting.
    ASSERT_TRUE(second.isFinished());
    EXPECT_THROW(second.result(), ProcessLaunchError);
    runner.cancel();
    ASSERT_TRUE(settle(first, kEventLimitMs));
    // Status 15 shows that the refused call left the first child running, for cancel to stop.
    EXPECT_EQ(first.result(), 15);
    EXPECT_TRUE(output.out.lines().isEmpty());
}

TEST_F(ProcessRunnerTest, TimeLimitStopsTheChildAndKillsOneThatIgnoresSigterm)
{
    struct Case
    {
        const char *script;
        std::chrono::milliseconds limit;
        int status;
        bool timedOut;
    };
    // A signal ignored with an empty trap stays ignored across exec, so the second sleep shrugs
    // off SIGTERM and ends by SIGKILL, status 9. The last script finishes well within its 10
    // seconds, so the limit must leave no trace.
    const Case cases[] = {
        // The limit leaves a loaded machine time to start the shell and install its trap.
        {"echo started; exec sleep 30", 1500ms, 15, true},
        {"trap '' TERM; echo started; exec sleep 30", 1500ms, 9, true},
        {"echo started", 10s, 0, false},
    };
    for (const Case &c : cases) {
        ProcessRunner runner;
        runner.setTimeLimit(c.limit);
        Output output;
        QFuture<int> future = startScript(runner, QString::fromUtf8(c.script), output);
        ASSERT_TRUE(settle(future, kEventLimitMs)) << c.script;
        EXPECT_EQ(future.result(), c.status) << c.script;
        EXPECT_EQ(runner.timedOut(), c.timedOut) << c.script;
        EXPECT_EQ(output.out.lines(), QStringList{QStringLiteral("started")}) << c.script;
    }
}

TEST_F(ProcessRunnerTest, MegabytesOnBothStreamsDoNotStallTheChild)
{
    // About 6 MB on each stream at the same time, far beyond what a pipe holds.
    const int count = 60000;
    // With the line feed added by yes this is 100 bytes, and 60000 of them make 6,000,000.
    const QString line(99, u'x');
    // The background job makes both streams fill at once. A reader that emptied one before turning
    // to the other would leave the child blocked on a full pipe. The wait puts "end" after all the
    // rest, as one extra line on standard output.
    const QString script = QStringLiteral(
        "yes \"$1\" | head -n \"$2\" & yes \"$1\" | head -n \"$2\" >&2; wait; printf end");
    Output output;
    EXPECT_EQ(runScript(script, output, {line, QString::number(count)}), 0);
    const QStringList out = output.out.lines();
    const QStringList err = output.err.lines();
    ASSERT_EQ(out.size(), count + 1);
    ASSERT_EQ(err.size(), count);
    EXPECT_EQ(out.count(line), count);
    EXPECT_EQ(err.count(line), count);
    EXPECT_EQ(out.last(), QStringLiteral("end"));
}

TEST_F(ProcessRunnerTest, EveryLineIsDeliveredBeforeTheResultArrives)
{
    ProcessRunner runner;
    Output output;
    QFuture<int> future = startScript(
        runner, QStringLiteral("seq 5000; seq 5000 >&2; printf 'no line feed'"), output);
    QObject context;
    std::optional<std::pair<qsizetype, qsizetype>> seen;
    // Counts are taken inside the continuation, at the moment the result is delivered. Counting
    // after the wait could hide lines that came in late.
    QFuture<void> checked = future.then(&context, [&](int) {
        seen = {output.out.lines().size(), output.err.lines().size()};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked.isFinished(); }, 60000));
    ASSERT_TRUE(seen.has_value());
    // 5000 numbers and the final text without a line feed.
    EXPECT_EQ(seen->first, 5001);
    EXPECT_EQ(seen->second, 5000);
    EXPECT_EQ(output.out.lines().last(), QStringLiteral("no line feed"));
    EXPECT_EQ(output.err.lines().last(), QStringLiteral("5000"));
}

TEST_F(ProcessRunnerTest, DestroyingTheRunnerStopsTheChildAndItsCallbacks)
{
    // The trap prints "late" before it creates this file, so once the file exists, the line that
    // must not reach the callback has already been attempted.
    const QString marker = homePath(QStringLiteral("stopped"));
    auto runner = std::make_unique<ProcessRunner>();
    std::atomic<bool> destroyed = false;
    int linesAfterwards = 0;
    bool ready = false;
    QFuture<int> future = runner->run(
        shell,
        {QStringLiteral("-c"),
         QStringLiteral("trap 'echo late; echo stopped > \"$1\"; exit 0' TERM; echo ready; "
                        "while :; do sleep 0.05; done"),
         QStringLiteral("sh"), marker},
        {},
        [&](const QString &line) {
            if (destroyed)
                ++linesAfterwards;
            ready = ready || line == QStringLiteral("ready");
        },
        {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, kEventLimitMs));
    // Raised before the runner goes, so a line handed over during its destruction counts as well.
    destroyed = true;
    runner.reset();
    // The abandoned run ends as cancelled, so anyone waiting on the future is released without a
    // status.
    EXPECT_TRUE(future.isCanceled());
    EXPECT_TRUE(waitFor([&] { return QFile::exists(marker); }));
    deliverPending(); // what the child wrote before it ended has been handed on, or dropped
    EXPECT_EQ(linesAfterwards, 0);
}

TEST_F(ProcessRunnerTest, BlockingRunOnAWorkerThread)
{
    // Lets the main thread reach a runner that lives on the worker's stack. The pointer is good
    // only during the last blocking run, which is why the main thread waits for "ready" before
    // using it.
    std::atomic<ProcessRunner *> running = nullptr;
    std::atomic<bool> ready = false;
    QThread *linesThread = nullptr;
    qsizetype linesAtReturn = 0;
    bool launchFailed = false;
    int completeStatus = -1;
    int cancelledStatus = -1;

    std::unique_ptr<QThread> worker(QThread::create([&] {
        ProcessRunner runner;
        try {
            // Here the launch error is thrown directly from the call. It is caught inside the
            // lambda because an exception leaving a thread would end the whole program. The same
            // runner then has to work for two further runs.
            runner.runBlocking(homePath(QStringLiteral("missing")), {}, {}, {}, {});
        } catch (const ProcessLaunchError &) {
            launchFailed = true;
        }

        LineCollector out;
        completeStatus = runner.runBlocking(
            shell, {QStringLiteral("-c"), QStringLiteral("seq 3000")}, {},
            [&](const QString &line) {
                // Recorded to show that lines are delivered on the thread that is blocked in the
                // call, not on the main one.
                linesThread = QThread::currentThread();
                out.append(line);
            },
            {});
        // Read straight after the call returns, with no event loop turning in between, so all 3000
        // lines must already be in.
        linesAtReturn = out.lines().size();

        // Stored before the run starts, so it is set by the time the child's "ready" is seen.
        running = &runner;
        cancelledStatus = runner.runBlocking(
            shell, {QStringLiteral("-c"), QStringLiteral("echo ready; exec sleep 30")}, {},
            [&](const QString &) { ready = true; }, {});
        running = nullptr;
    }));
    worker->start();
    // Waited for on every way out of the case, a failing one too: the worker writes to its locals.
    const auto joined = qScopeGuard([&worker] { worker->wait(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.load(); }, kEventLimitMs));
    running.load()->cancel(); // from the main thread, while the worker waits
    // The plain variables written by the worker may be read below only because the thread has
    // ended by then.
    ASSERT_TRUE(worker->wait(20000));

    EXPECT_TRUE(launchFailed);
    EXPECT_EQ(completeStatus, 0);
    EXPECT_EQ(linesAtReturn, 3000);
    EXPECT_EQ(linesThread, worker.get());
    EXPECT_EQ(cancelledStatus, 15);
}
