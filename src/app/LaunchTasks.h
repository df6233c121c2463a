#pragma once

// The background jobs of every launch. Neither is awaited or cancelled; each service they
// call serialises its own file work.
class Library;

namespace LaunchTasks {

// The once-per-installation provenance back-fill, then the hash index's migration and completion;
// and the master log's mend, then, only for a library folder the user chose, the merge of cloud-sync conflict copies of the
// log, the original-source store and the hash index; and the media framework's first load.
void start(Library &library);

} // namespace LaunchTasks
