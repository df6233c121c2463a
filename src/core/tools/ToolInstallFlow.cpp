#include "ToolInstallFlow.h"

#include "base/DiagnosticsManager.h"
#include "ToolLocator.h"

#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Two flows would write the same tools, pins and cached versions, so the whole application runs
// one at a time, whichever window started it.
std::atomic<bool> g_flowRunning{false};

} // namespace

ToolInstallFlow::ToolInstallFlow(const ToolLocator &locator, LibraryFolder libraryFolder, QObject *parent)
    : QObject(parent)
    , m_locator(locator)
    , m_libraryFolder(std::move(libraryFolder))
{
}

ToolInstallFlow::~ToolInstallFlow()
{
    if (m_holdsFlowLock)
        releaseFlowLock();
}

void ToolInstallFlow::setInstallPhase(InstallPhase phase)
{
    if (m_installPhase == phase)
        return;
    m_installPhase = phase;
    Q_EMIT installPhaseChanged(phase);
}

void ToolInstallFlow::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    Q_EMIT isInstallingChanged(installing);
}

void ToolInstallFlow::setShowUpdateResult(bool shown)
{
    if (m_showUpdateResult == shown)
        return;
    m_showUpdateResult = shown;
    Q_EMIT showUpdateResultChanged(shown);
}

void ToolInstallFlow::clearLog()
{
    if (m_updateLog.isEmpty())
        return;
    m_updateLog.clear();
    Q_EMIT updateLogChanged(m_updateLog);
}

void ToolInstallFlow::log(const QString &line)
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Binary, line,
                                     {{QStringLiteral("phase"), installPhaseText(m_installPhase)}});
    m_updateLog.append(line);
    m_installStatus = line;
    Q_EMIT updateLogChanged(m_updateLog);
    Q_EMIT installStatusChanged(line);
}

void ToolInstallFlow::finishUpdate()
{
    if (m_holdsFlowLock) {
        m_holdsFlowLock = false;
        releaseFlowLock();
    }
    setInstalling(false);
    setShowUpdateResult(true);
    // Not kept: an earlier flow's timer may hide a later flow's result early, as it always has.
    QTimer::singleShot(m_resultMs, this, [this] { setShowUpdateResult(false); });
}

QFuture<void> ToolInstallFlow::pause(int milliseconds)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(milliseconds, this, [promise] { promise->finish(); });
    return promise->future();
}

QFuture<QString> ToolInstallFlow::probeAndCacheVersion(const QString &tool, const QString &path)
{
    // The probe waits for a child process, so it runs on the pool, never on the GUI thread.
    return QtConcurrent::run([tool, path] { return ToolLocator::cacheAndLogVersion(tool, path); });
}

bool ToolInstallFlow::acquireFlowLock()
{
    bool expected = false;
    return g_flowRunning.compare_exchange_strong(expected, true);
}

void ToolInstallFlow::releaseFlowLock()
{
    g_flowRunning.store(false);
}
