#pragma once

#include "core/tools/ProcessLaunchError.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>

// Runs one external program as a child process: by absolute path with an argument list, never
// through a shell and never searched for on the command path. Every line the child writes to its
// standard output and standard error goes to one of two callbacks while it runs; both streams are
// read as output arrives, so a child that writes megabytes to both never stalls on a full pipe.
//
// Lines and the result arrive on the thread the runner lives on. The result comes only after the
// last line of both streams has been handed over, so whatever the callbacks gathered is the
// complete output by the time the status is known. Standard input is the null device: no tool
// run here waits for input or reads the terminal.
//
// One runner per child is the intended use; a runner can run again once its run has ended.
// Destroying a runner whose child still runs asks the child to stop and cancels the future; no
// callback is called after that.
class ProcessRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessRunner)

public:
    using LineHandler = std::function<void(const QString &line)>;
    // Entries set over the application's environment; an empty map inherits it unchanged.
    using Environment = QMap<QString, QString>;

    // A child that outlives its time limit by this much after SIGTERM is killed.
    static constexpr std::chrono::milliseconds killGrace{2000};

    explicit ProcessRunner(QObject *parent = nullptr);
    ~ProcessRunner() override;

    // Starts the child and returns at once; never waits, so the GUI thread may call it. The
    // future yields the termination status: the exit code of a normal exit, the signal number of
    // a child ended by a signal (15 after cancel()). A child that cannot be started, or a copy of
    // the application's own tools that fails its pin, fails the future with ProcessLaunchError
    // and no callback is called. Call it on the runner's thread; the pin check reads a copy whole
    // only when it changed since its last check (ToolLocator::pinHolds).
    QFuture<int> run(const QString &executablePath, const QStringList &arguments,
                     const Environment &environment, LineHandler onOutput, LineHandler onError);

    // The same run, waiting for the result on the calling thread, which must be the runner's
    // thread and never the GUI thread (hash workers, scans). Throws ProcessLaunchError.
    int runBlocking(const QString &executablePath, const QStringList &arguments,
                    const Environment &environment, LineHandler onOutput, LineHandler onError);

    // Asks the running child to terminate (SIGTERM, once); the run ends when the child does.
    // Does nothing before a run or after the child has ended. Safe to call from any thread.
    void cancel();

    // Bounds the next runs: past the limit, not counting the time the child waited for a
    // processor (ChildClock), the child gets SIGTERM, and SIGKILL after killGrace.
    // Zero (the default) means no limit.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Whether the last run was stopped by its time limit.
    bool timedOut() const { return m_timedOut.load(); }
    // The whole environment of the next runs in place of the application's (their Environment
    // entries still go over it): the engine's, which must hold no proxy setting but its own.
    void setBaseEnvironment(const QProcessEnvironment &environment) { m_baseEnvironment = environment; }

private:
    struct Run;

    void readOutput();
    void readErrors();
    void onFinished(int exitCode);
    void onFailedToStart();
    void onTimeLimit();
    void terminateChild();
    std::unique_ptr<Run> takeRun();

    std::unique_ptr<Run> m_run;
    std::chrono::milliseconds m_timeLimit{0};
    std::optional<QProcessEnvironment> m_baseEnvironment;
    std::atomic<bool> m_timedOut{false};
    QTimer m_limitTimer;
    QTimer m_killTimer;
};
