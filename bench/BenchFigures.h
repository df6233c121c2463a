#pragma once

// Figures the benchmarks that run each side in a process of its own share: a figure of the
// process's own status, and the median of the runs.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <vector>

// A figure of /proc/self/status in kilobytes: "VmRSS" (resident now) or "VmHWM" (the peak).
// getrusage's peak would not do: across fork and exec it keeps the parent's.
inline long statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Starts the process's peak ("VmHWM") again from what it holds now, so that a peak measured after
// a benchmark's own set-up (writing its log) is the peak of what it measures. False where the
// system cannot.
inline bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
