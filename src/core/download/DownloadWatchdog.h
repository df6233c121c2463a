#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// The time limit of one download's pipeline. Started as the pipeline's first step and stopped on
// every way out; when the limit passes first, it calls its action once. It never ends the
// pipeline itself: the action stops the current child, and the step that ran it goes on.
class DownloadWatchdog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadWatchdog)

public:
    static constexpr std::chrono::seconds defaultLimit{900};

    DownloadWatchdog(std::chrono::milliseconds limit, std::function<void()> onTimeout,
                     QObject *parent = nullptr);

    void start();
    void stop();
    // Fires now, as if the limit had passed while it ran: tests reach the limit at the step they
    // mean, however fast the machine gets there.
    void expire();
    // Whether the limit passed while the watchdog ran.
    bool fired() const { return m_fired; }

private:
    void fire();

    QTimer m_timer;
    std::function<void()> m_onTimeout;
    bool m_fired = false;
};
