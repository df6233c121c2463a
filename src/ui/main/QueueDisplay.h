#pragma once

#include "core/records/QueueItem.h"

#include <QList>
#include <QString>

// How the main window lists its download queue: the state groups, the display order, the notes
// around the list and the attribution a finished row copies.
namespace QueueDisplay {

enum class StateGroup {
    Running,  // fetching metadata, downloading, merging, encoding: the one active download
    Waiting,  // idle
    Finished, // complete
    Failed,   // error
};

StateGroup groupOf(DownloadState::Kind kind);
StateGroup groupOf(const DownloadState &state);
bool isRunning(const DownloadState &state);
bool isWaiting(const DownloadState &state);
// Complete or failed: what "clear finished" removes.
bool isDone(const DownloadState &state);

// Where an item's state puts it in the display order: 0 running, 1 waiting, 2 finished or failed.
int displayRank(DownloadState::Kind kind);
// Running items, then waiting ones, then finished and failed ones mixed; each pass keeps the
// queue's order, so the first waiting row is always the next download.
QList<QueueItem> sortedItems(const QList<QueueItem> &items);

// The one-at-a-time notice, shown while something runs and something waits; empty otherwise.
QString oneAtATimeNotice(const QList<QueueItem> &items);
// "clear finished" is offered while at least one item is finished or failed.
bool hasDone(const QList<QueueItem> &items);
// The most recently appended item failed (the help button then points at the engine update).
bool isErrorState(const QList<QueueItem> &items);

// The row's title: the item's title, or its address while the title is unknown.
QString rowTitle(const QueueItem &item);
// "Source: <title or address>\nURL: <address>".
QString attributionText(const QueueItem &item);

// The re-download note for entries that had no address; empty for a count below 1.
QString redownloadSkipNote(int skippedCount);

} // namespace QueueDisplay
