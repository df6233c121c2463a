#pragma once

#include <QString>

class Library;

// The fingerprint index's launch and library tasks: the migration of an older entry format, the
// fingerprints the index lacks, and the merge of cloud-sync conflict copies. Callable from any
// thread unless noted; their writes share the index's lock (PHashIndex).
namespace PHashIndexTasks {

// Replaces a non-empty index of `library` of an older entry format with one that holds only the
// version.
void migrateIfNeeded(const Library &library);
// Fingerprints every logged file of `library` that exists directly in its folder and whose video
// id the index lacks, one after another, and stores each. Blocks its caller for as long as that
// takes; never call it on the GUI thread.
void indexMissingHashes(Library &library);
// Folds cloud-sync conflict copies of the index (phash_index*.json) in `libraryFolder`/_library
// into the index, the index's own entries and then earlier copies winning, and moves every copy,
// also one that does not read, into _library/_conflicts. File errors are ignored.
void mergeConflictCopies(const QString &libraryFolder);

} // namespace PHashIndexTasks
