#pragma once

#include <functional>

// The end of a run: a worker of the program's own pool or of Qt's shared one that never finishes
// (a tool past its time, a read that never ends) must not keep a process without windows alive,
// since destroying the application and the pools waits for every worker. GUI thread, after the
// event loop has ended.
namespace WorkerGrace {

// Waits up to `graceMs` in all for the workers of both pools and returns when they are done. When
// one is still busy by then, calls `beforeEnd`, flushes the standard streams and ends the process
// with `code` at once, without running exit handlers or destructors (they would wait for it).
void waitOrEnd(int code, int graceMs, const std::function<void()> &beforeEnd);

} // namespace WorkerGrace
