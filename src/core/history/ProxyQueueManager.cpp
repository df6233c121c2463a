#include "ProxyQueueManager.h"

namespace ProxyQueueManager {

void terminateAll()
{
    // No proxy job can be started yet, so there is nothing to stop.
}

} // namespace ProxyQueueManager
