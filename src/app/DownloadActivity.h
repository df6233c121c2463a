#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QueueListSource;

// Whether any download is running: the queue's current item (from the moment it is picked, before
// its first step) or any item at work, which takes in the image downloads that run beside the
// queue. Moving the library folder asks it: a download started in the old folder would log its
// row there after the log had left.
//
// Lives on the GUI thread beside the queue and follows the queue's signals; the answer itself is
// kept in an atomic, so probe() may be called from any thread (the move asks again on its worker,
// under the log's lock) and outlives this object (it then answers false). Owned by the
// application.
class DownloadActivity final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadActivity)

public:
    explicit DownloadActivity(const QueueListSource &queue, QObject *parent = nullptr);

    bool isRunning() const { return m_running->load(); }
    // The same answer as a function that is safe from any thread and after this object is gone.
    std::function<bool()> probe() const;

private:
    void recompute();

    const QueueListSource &m_queue;
    std::shared_ptr<std::atomic<bool>> m_running;
};
