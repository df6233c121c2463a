#pragma once

// Editing proxies made by the media processor, one child process per job.
namespace ProxyQueueManager {

// Asks every running proxy job to stop; each job then reports that it did not finish.
void terminateAll();

} // namespace ProxyQueueManager
