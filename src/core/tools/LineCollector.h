#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// Gathers the lines of one output stream of a child process. Appends may come from any thread,
// both streams of one run at once; the owner reads the lines once the run has ended, when the
// runner has handed over every line.
class LineCollector
{
public:
    LineCollector() = default;
    LineCollector(const LineCollector &) = delete;
    LineCollector &operator=(const LineCollector &) = delete;

    void append(const QString &line);
    // The lines so far, in arrival order.
    QStringList lines() const;

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};
