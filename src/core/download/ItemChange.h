#pragma once

#include "core/records/DownloadState.h"
#include "core/records/QueueItem.h"

#include <QString>

#include <optional>

// One change that a step of the download pipeline makes to its queue item. Fields left empty stay
// as they are; the queue applies the whole change as one update of its list.
struct ItemChange
{
    std::optional<DownloadState> state;
    std::optional<double> progress;
    std::optional<QString> statusMessage;
    std::optional<QString> title;
    std::optional<QString> fullTitle;

    void applyTo(QueueItem &item) const
    {
        if (state)
            item.state = *state;
        if (progress)
            item.progress = *progress;
        if (statusMessage)
            item.statusMessage = *statusMessage;
        if (title)
            item.title = *title;
        if (fullTitle)
            item.fullTitle = *fullTitle;
    }
};
