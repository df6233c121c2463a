#include "core/tools/ChildClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

namespace ChildClock {

namespace {

// What the scheduler counts of a process's threads: the longest time one of them has run, the
// longest one has waited for a processor, and whether any is ready to run now. `counted` where
// the kernel keeps those counts at all.
struct Counts
{
    std::chrono::nanoseconds ran{};
    std::chrono::nanoseconds waited{};
    bool readyToRun = false;
    bool counted = false;
};

QByteArray firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine(512);
}

// Fields of a thread's scheduler counts: the nanoseconds it ran, then those it spent ready to run,
// waiting on a run queue.
void addSchedulerCounts(const QString &thread, Counts &counts)
{
    const QList<QByteArray> fields = firstLine(thread + QStringLiteral("/schedstat")).simplified().split(' ');
    if (fields.size() < 2)
        return;
    bool ranOk = false;
    bool waitedOk = false;
    const qulonglong ran = fields.at(0).toULongLong(&ranOk);
    const qulonglong waited = fields.at(1).toULongLong(&waitedOk);
    if (!ranOk || !waitedOk)
        return;
    counts.ran = std::max(counts.ran, std::chrono::nanoseconds(ran));
    counts.waited = std::max(counts.waited, std::chrono::nanoseconds(waited));
    counts.counted = true;
}

// "R" in a thread's status: running, or ready to run and waiting for a processor. The state
// follows the command name, which is in parentheses and may hold anything but ends at the last
// ")".
bool isReadyToRun(const QString &thread)
{
    const QByteArray stat = firstLine(thread + QStringLiteral("/stat"));
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && stat.mid(end + 1).trimmed().startsWith('R');
}

// The longest of the threads' counts: a child whose main thread sleeps while its decoding threads
// wait for a processor was held back as long as they were.
Counts countsOf(qint64 pid)
{
    Counts counts;
    if (pid <= 0)
        return counts;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : threads) {
        const QString thread = tasks + u'/' + name;
        addSchedulerCounts(thread, counts);
        counts.readyToRun = counts.readyToRun || isReadyToRun(thread);
    }
    return counts;
}

} // namespace

std::chrono::milliseconds extension(qint64 pid, std::chrono::milliseconds limit, std::chrono::milliseconds &granted)
{
    using std::chrono::milliseconds;
    const Counts counts = countsOf(pid);
    // It has had its limit of running: its waits, given back before, bought no more. Otherwise
    // the waits that passed during an extension given below would be given back again.
    if (counts.counted && counts.ran >= limit)
        return {};
    const milliseconds more = std::chrono::duration_cast<milliseconds>(counts.waited) - granted;
    if (more > milliseconds::zero()) {
        granted += more;
        return more;
    }
    // Held back so far, and waiting now in a wait not counted yet (or running): the rest of what
    // it may run, which the first check leaves above zero. Only for a child that has waited at
    // least as long as it ran: one that is merely busy at its limit (a probe working through a
    // slow answer) is held to its limit as before. Rounded up, so that a child a fraction of a
    // millisecond short is not taken for one that ran its limit.
    if (counts.counted && counts.readyToRun && counts.waited >= counts.ran)
        return std::chrono::ceil<milliseconds>(limit - counts.ran);
    return {};
}

} // namespace ChildClock
