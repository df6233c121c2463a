#include "PHashManager.h"

namespace PHashManager {

// Frame sampling and the hash index are not built yet: no file yields a fingerprint, so there is
// nothing to store.
std::optional<PHashData> computeHashes(const QString &path)
{
    Q_UNUSED(path);
    return std::nullopt;
}

void saveHash(const QString &videoId, const PHashData &hashes)
{
    Q_UNUSED(videoId);
    Q_UNUSED(hashes);
}

// Without an index on disk there is no older version to replace, nothing to complete and nothing
// to merge conflict copies into.
void migrateIfNeeded()
{
}

void indexMissingHashes()
{
}

void mergeConflictCopies(const QString &libraryFolder)
{
    Q_UNUSED(libraryFolder);
}

} // namespace PHashManager
