/*
 * Turns a step's failure into an item change and, separately, a stored record.
 */
#include "core/download/StepResult.h"

#include "core/records/FailedDownloadStore.h"

ItemChange StepFailure::itemChange() const
{
    ItemChange change;
    change.state = DownloadState::error(errorText, cause);
    change.statusMessage = statusText;
    return change;
}

void StepFailure::recordFailedDownload(const QString &queuedUrl) const
{
    // A text that is present but empty is still recorded.
    if (failedDownloadError)
        FailedDownloadStore::log(queuedUrl, *failedDownloadError);
}
