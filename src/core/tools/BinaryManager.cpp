#include "BinaryManager.h"

#include "base/DiagnosticsManager.h"

#include <QPromise>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// How long the result of a flow stays on screen.
constexpr int kUpdateResultMs = 8000;

// Two flows would write the same tools, pins and cached versions, so the whole application runs
// one at a time, whichever window started it.
std::atomic<bool> g_flowRunning{false};

} // namespace

BinaryManager::BinaryManager(QObject *parent)
    : QObject(parent)
{
}

BinaryManager::~BinaryManager()
{
    if (m_holdsFlowLock)
        releaseFlowLock();
}

void BinaryManager::setInstallPhase(InstallPhase phase)
{
    if (m_installPhase == phase)
        return;
    m_installPhase = phase;
    Q_EMIT installPhaseChanged(phase);
}

void BinaryManager::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    Q_EMIT isInstallingChanged(installing);
}

void BinaryManager::setShowUpdateResult(bool shown)
{
    if (m_showUpdateResult == shown)
        return;
    m_showUpdateResult = shown;
    Q_EMIT showUpdateResultChanged(shown);
}

void BinaryManager::clearLog()
{
    if (m_updateLog.isEmpty())
        return;
    m_updateLog.clear();
    Q_EMIT updateLogChanged(m_updateLog);
}

void BinaryManager::log(const QString &line)
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Binary, line,
                                     {{QStringLiteral("phase"), installPhaseText(m_installPhase)}});
    m_updateLog.append(line);
    m_installStatus = line;
    Q_EMIT updateLogChanged(m_updateLog);
    Q_EMIT installStatusChanged(line);
}

void BinaryManager::finishUpdate()
{
    if (m_holdsFlowLock) {
        m_holdsFlowLock = false;
        releaseFlowLock();
    }
    setInstalling(false);
    setShowUpdateResult(true);
    // Not kept: an earlier flow's timer may hide a later flow's result early, as it always has.
    QTimer::singleShot(kUpdateResultMs, this, [this] { setShowUpdateResult(false); });
}

QFuture<void> BinaryManager::pause(int milliseconds)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(milliseconds, this, [promise] { promise->finish(); });
    return promise->future();
}

bool BinaryManager::acquireFlowLock()
{
    bool expected = false;
    return g_flowRunning.compare_exchange_strong(expected, true);
}

void BinaryManager::releaseFlowLock()
{
    g_flowRunning.store(false);
}
