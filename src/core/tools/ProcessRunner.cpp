#include "core/tools/ProcessRunner.h"

#include "core/tools/ChildClock.h"
#include "core/tools/ChildLifetime.h"
#include "core/tools/ProcessLineSplitter.h"
#include "core/tools/ToolLocator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QPromise>
#include <QThread>

#include <utility>

struct ProcessRunner::Run
{
    Run(LineHandler onOutput, LineHandler onError)
        : output(std::move(onOutput))
        , errors(std::move(onError))
    {}

    QProcess *process = nullptr;
    ProcessLineSplitter output;
    ProcessLineSplitter errors;
    QPromise<int> promise;
    // The time the child waited for a processor that its limit has been given back already.
    std::chrono::milliseconds waitedGranted{0};
};

namespace {

QFuture<int> refusedRun(const QString &reason)
{
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    promise.setException(ProcessLaunchError(reason));
    promise.finish();
    return future;
}

} // namespace

ProcessRunner::ProcessRunner(QObject *parent)
    : QObject(parent)
    , m_limitTimer(this)
    , m_killTimer(this)
{
    m_limitTimer.setSingleShot(true);
    m_killTimer.setSingleShot(true);
    connect(&m_limitTimer, &QTimer::timeout, this, &ProcessRunner::onTimeLimit);
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (m_run && m_run->process->state() != QProcess::NotRunning)
            m_run->process->kill();
    });
}

ProcessRunner::~ProcessRunner()
{
    if (!m_run)
        return;
    QProcess *process = m_run->process;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning)
        return;
    // Nobody waits for the child: it is asked to stop and its process object goes when it has.
    // The unfinished promise in m_run cancels the run's future.
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->terminate();
}

QFuture<int> ProcessRunner::run(const QString &executablePath, const QStringList &arguments,
                                const Environment &environment, LineHandler onOutput,
                                LineHandler onError)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProcessRunner::run",
               "called off the runner's thread");
    if (m_run)
        return refusedRun(QStringLiteral("A child process of this runner is still running"));
    // A bare name would be looked up on the command path; only the given file may run.
    if (!QFileInfo(executablePath).isAbsolute())
        return refusedRun(QStringLiteral("Not an absolute path: %1").arg(executablePath));
    if (!ToolLocator::pinHolds(executablePath))
        return refusedRun(QStringLiteral("%1 is damaged — try reinstalling").arg(QFileInfo(executablePath).fileName()));

    m_timedOut = false;
    m_run = std::make_unique<Run>(std::move(onOutput), std::move(onError));
    QFuture<int> future = m_run->promise.future();
    m_run->promise.start();

    auto *process = new QProcess(this);
    m_run->process = process;
    process->setProgram(executablePath);
    process->setArguments(arguments);
    if (!environment.isEmpty() || m_baseEnvironment) {
        QProcessEnvironment merged = m_baseEnvironment.value_or(QProcessEnvironment::systemEnvironment());
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            merged.insert(it.key(), it.value());
        process->setProcessEnvironment(merged);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    ChildLifetime::endWithParent(*process);
    connect(process, &QProcess::readyReadStandardOutput, this, &ProcessRunner::readOutput);
    connect(process, &QProcess::readyReadStandardError, this, &ProcessRunner::readErrors);
    connect(process, &QProcess::finished, this, &ProcessRunner::onFinished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFailedToStart();
    });
    if (m_timeLimit.count() > 0)
        m_limitTimer.start(m_timeLimit);
    process->start(QIODevice::ReadOnly);
    return future;
}

int ProcessRunner::runBlocking(const QString &executablePath, const QStringList &arguments,
                               const Environment &environment, LineHandler onOutput,
                               LineHandler onError)
{
    Q_ASSERT_X(QThread::currentThread() != QCoreApplication::instance()->thread(),
               "ProcessRunner::runBlocking", "the GUI thread never waits for a child process");
    // The loop exists before the child starts, so this thread has an event dispatcher for the
    // pipes; it only runs this thread's events until the result is in.
    QEventLoop loop;
    QFuture<int> future = run(executablePath, arguments, environment, std::move(onOutput),
                              std::move(onError));
    QFutureWatcher<int> watcher;
    connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

void ProcessRunner::cancel()
{
    if (QThread::currentThread() == thread())
        terminateChild();
    else
        QMetaObject::invokeMethod(this, &ProcessRunner::terminateChild, Qt::QueuedConnection);
}

void ProcessRunner::readOutput()
{
    if (m_run)
        m_run->output.feed(m_run->process->readAllStandardOutput());
}

void ProcessRunner::readErrors()
{
    if (m_run)
        m_run->errors.feed(m_run->process->readAllStandardError());
}

void ProcessRunner::onFinished(int exitCode)
{
    if (!m_run)
        return;
    // Whatever the child wrote last, then the unfinished last lines: all of it is handed over
    // before the future reports the status.
    readOutput();
    readErrors();
    m_run->output.finish();
    m_run->errors.finish();
    std::unique_ptr<Run> run = takeRun();
    run->promise.addResult(exitCode);
    run->promise.finish();
}

void ProcessRunner::onFailedToStart()
{
    if (!m_run)
        return;
    const QString reason = m_run->process->errorString();
    std::unique_ptr<Run> run = takeRun();
    run->promise.setException(ProcessLaunchError(reason));
    run->promise.finish();
}

void ProcessRunner::onTimeLimit()
{
    if (!m_run || m_run->process->state() == QProcess::NotRunning)
        return;
    // A child that ended before this thread came to its limit (a starved thread can come late)
    // finished in time: its end, not yet seen, is seen now, and reported as it is.
    if (m_run->process->waitForFinished(0))
        return;
    if (const auto more = ChildClock::extension(m_run->process->processId(), m_timeLimit, m_run->waitedGranted);
        more > std::chrono::milliseconds::zero()) {
        m_limitTimer.start(more);
        return;
    }
    m_timedOut = true;
    terminateChild();
    m_killTimer.start(killGrace);
}

void ProcessRunner::terminateChild()
{
    if (m_run && m_run->process->state() != QProcess::NotRunning)
        m_run->process->terminate();
}

std::unique_ptr<ProcessRunner::Run> ProcessRunner::takeRun()
{
    m_limitTimer.stop();
    m_killTimer.stop();
    m_run->process->disconnect(this);
    m_run->process->deleteLater();
    return std::move(m_run);
}
