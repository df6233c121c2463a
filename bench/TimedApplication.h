#pragma once

// The GUI thread's turns timed by the thread's own time on the processor: on a shared machine
// the wall clock also counts the turns other processes took.

#include <QApplication>
#include <QByteArray>

#include <time.h>

// The calling thread's time on the processor.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times each event the GUI thread handles: the longest is the longest the work under test kept
// the GUI thread from its other work.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const double before = threadCpuMs();
        const QEvent::Type type = event->type();
        const QByteArray receiverClass = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const double took = threadCpuMs() - before;
        if (took > worstTurnMs) {
            worstTurnMs = took;
            worstTurnWhat = receiverClass + ' ' + QByteArray::number(int(type));
        }
        --m_depth;
        return handled;
    }

    double worstTurnMs = 0;
    QByteArray worstTurnWhat; // the receiver's class and the event's type

private:
    int m_depth = 0;
};
