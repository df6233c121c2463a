/*
 * Runs a callback when a started wait reaches its limit or expire() ends it early; starting again
 * restarts the full limit.
 */
#include "core/download/DownloadWatchdog.h"

DownloadWatchdog::DownloadWatchdog(std::chrono::milliseconds limit,
                                   std::function<void()> onTimeout, QObject *parent)
    : QObject(parent)
    , m_onTimeout(std::move(onTimeout))
{
    m_timer.setSingleShot(true);
    // A coarse timer could fire up to 5 % late; 15 minutes are meant to the second.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(limit);
    connect(&m_timer, &QTimer::timeout, this, &DownloadWatchdog::fire);
}

void DownloadWatchdog::start()
{
    m_timer.start();
}

void DownloadWatchdog::stop()
{
    m_timer.stop();
}

void DownloadWatchdog::expire()
{
    // A stopped or finished timer has nothing left to expire, so the callback does not run again.
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    fire();
}

void DownloadWatchdog::fire()
{
    // Set before the callback, which may already rely on it.
    m_fired = true;
    if (m_onTimeout)
        m_onTimeout();
}
