#pragma once

#include "core/download/ItemChange.h"

#include <QString>

#include <optional>

// How a step ended the download, in the words its item shows.
struct StepFailure
{
    QString errorText;  // the item's error state
    QString statusText; // the item's status line
    // The error of the failed-download record that is due: the address itself failed, so a retry
    // from the history window may help. Empty when the step failed before reaching the address.
    std::optional<QString> failedDownloadError;
    // The failing tool's own words, which the row's error line is classified by; empty when it
    // said nothing.
    QString cause = {};

    // The item's move to the error state.
    ItemChange itemChange() const;
    // Adds the failed-download record of the queued address when one is due. The record is kept
    // even when the item has left the queue.
    void recordFailedDownload(const QString &queuedUrl) const;
};

// The end of one pipeline step. A failed step has already written its diagnostics; the pipeline
// shows the failure on its item, records the failed download when due, and ends. A cancelled step
// found its item no longer current after an awaited child: it has logged nothing and changed
// nothing, and the pipeline ends without a trace.
struct StepResult
{
    enum class End { Succeeded, Failed, Cancelled };

    End end = End::Succeeded;
    std::optional<StepFailure> failure; // present exactly when end is Failed

    bool succeeded() const { return end == End::Succeeded; }
    bool cancelled() const { return end == End::Cancelled; }

    void fail(StepFailure reason)
    {
        end = End::Failed;
        failure = std::move(reason);
    }
    void cancel() { end = End::Cancelled; }
};
