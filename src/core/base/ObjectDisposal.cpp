#include "core/base/ObjectDisposal.h"

#include "core/base/WorkPool.h"

#include <QObject>
#include <QThread>
#include <QThreadPool>

namespace ObjectDisposal {

void deleteOnWorker(QObject *object)
{
    if (!object)
        return;
    object->setParent(nullptr);
    // An object of no thread may be taken up by any thread, which a worker then does: one that
    // still belonged to this thread could not be deleted elsewhere while its notifiers (a
    // watcher's) might fire here.
    object->moveToThread(nullptr);
    WorkPool::start([object] {
        object->moveToThread(QThread::currentThread());
        delete object;
    });
}

} // namespace ObjectDisposal
