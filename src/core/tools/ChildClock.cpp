#include "core/tools/ChildClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

namespace ChildClock {

namespace {

// The second field of a thread's scheduler counts: the nanoseconds it spent ready to run, waiting
// on a run queue.
std::chrono::nanoseconds runQueueDelay(const QString &schedstatPath)
{
    QFile file(schedstatPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readLine(128).simplified().split(' ');
    if (fields.size() < 2)
        return {};
    bool ok = false;
    const qulonglong waited = fields.at(1).toULongLong(&ok);
    return ok ? std::chrono::nanoseconds(waited) : std::chrono::nanoseconds{};
}

// The longest time one thread of process `pid` has waited for a processor so far.
std::chrono::milliseconds timeWaitedForProcessor(qint64 pid)
{
    if (pid <= 0)
        return {};
    // The longest of the threads' waits: a child whose main thread sleeps while its decoding
    // threads wait for a processor was held back as long as they were.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    std::chrono::nanoseconds longest{};
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads)
        longest = std::max(longest, runQueueDelay(tasks + u'/' + thread + QStringLiteral("/schedstat")));
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

} // namespace

std::chrono::milliseconds extension(qint64 pid, std::chrono::milliseconds &granted)
{
    const std::chrono::milliseconds more = timeWaitedForProcessor(pid) - granted;
    if (more <= std::chrono::milliseconds::zero())
        return {};
    granted += more;
    return more;
}

} // namespace ChildClock
