#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// One short run of a tool whose standard output is the whole answer (a version line, a probe's
// JSON, a frame's pixels), waited for on the calling thread. Standard input and standard error are
// the null device; the child runs under a time limit, not counting the time it waited for a
// processor (ChildClock), and is killed past it. Free functions for the worker threads that probe
// and fingerprint files: they block, so never call them on the GUI thread.
namespace ChildCapture {

struct Capture
{
    bool started = false;   // the child ran at all
    bool completed = false; // it exited by itself with status 0 within the limit
    QByteArray output;      // its standard output, as far as it got
    bool timedOut = false;  // it outlived the limit and was killed
};

// Runs `path` with `arguments`; a path that is not an executable file is not started.
Capture run(const QString &path, const QStringList &arguments, std::chrono::milliseconds timeLimit);

} // namespace ChildCapture
