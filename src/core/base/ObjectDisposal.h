#pragma once

class QObject;

// Some objects take long to go for reasons outside the program: closing a file system watcher
// waits for the kernel to retire its watches, near ten milliseconds, which on the GUI thread
// held a turn of its own each time a history tab went. Such an object is handed here and goes on
// a worker instead.
namespace ObjectDisposal {

// Takes `object` (with its children) from its parent and from its thread, so that it handles no
// event and emits nothing from here on, and deletes it on a thread of WorkPool, which the
// application waits for as it ends. Call on the object's thread; nothing for null.
void deleteOnWorker(QObject *object);

} // namespace ObjectDisposal
