#pragma once

class QProcess;

// Child tools end with the program. A killed or crashed Corvantis must not leave a download
// engine or a media processor running on as an orphan, writing into the library where nothing
// will ever log or finish its file; the kernel ends such a child when its parent dies.
//
// The signal comes when the thread that started the child ends, so a child is started from a
// thread that outlives it: the runner's own thread, or a worker that waits for it. Any thread.
namespace ChildLifetime {

// Makes `process`, before it starts, receive SIGKILL when this process (the starting thread)
// ends; a child whose parent is already gone by the time it runs exits at once.
void endWithParent(QProcess &process);

} // namespace ChildLifetime
