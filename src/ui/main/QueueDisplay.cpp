/*
 * Turns download states into the groups, order and texts that the queue list shows. One switch,
 * groupOf on a kind, decides the group; the predicates and displayRank ask it, and the sorting,
 * the notice and the "clear finished" test build on those, so a kind regrouped there changes them
 * together. Nothing here keeps state: each function computes its answer from its arguments.
 */
#include "ui/main/QueueDisplay.h"

#include "core/media/ProvenanceAddress.h"

#include <algorithm>

namespace QueueDisplay {

StateGroup groupOf(DownloadState::Kind kind)
{
    switch (kind) {
    case DownloadState::Kind::Idle:
        return StateGroup::Waiting;
    case DownloadState::Kind::Complete:
        return StateGroup::Finished;
    case DownloadState::Kind::Error:
        return StateGroup::Failed;
    case DownloadState::Kind::FetchingMetadata:
    case DownloadState::Kind::Downloading:
    case DownloadState::Kind::Merging:
    case DownloadState::Kind::Encoding:
        break;
    }
    // With no default label, compilers that check enum switches can warn when a new kind lacks a
    // case; left unlisted, it would count as running.
    return StateGroup::Running;
}

StateGroup groupOf(const DownloadState &state)
{
    return groupOf(state.kind());
}

bool isRunning(const DownloadState &state)
{
    return groupOf(state) == StateGroup::Running;
}

bool isWaiting(const DownloadState &state)
{
    return groupOf(state) == StateGroup::Waiting;
}

bool isDone(const DownloadState &state)
{
    const StateGroup group = groupOf(state);
    return group == StateGroup::Finished || group == StateGroup::Failed;
}

int displayRank(DownloadState::Kind kind)
{
    switch (groupOf(kind)) {
    case StateGroup::Running:
        return 0;
    case StateGroup::Waiting:
        return 1;
    case StateGroup::Finished:
    case StateGroup::Failed:
        break;
    }
    return 2;
}

QList<QueueItem> sortedItems(const QList<QueueItem> &items)
{
    QList<QueueItem> sorted;
    sorted.reserve(items.size());
    // One pass per rank, so the bound must match displayRank's highest value: an item ranked 3
    // would vanish from the result. Complete, Idle, Downloading, Error come out as Downloading,
    // Idle, Complete, Error.
    for (int rank = 0; rank <= 2; ++rank) {
        for (const QueueItem &item : items) {
            if (displayRank(item.state.kind()) == rank)
                sorted.append(item);
        }
    }
    return sorted;
}

QString oneAtATimeNotice(const QList<QueueItem> &items)
{
    // Takes a predicate by name, which works because isRunning and isWaiting have one overload
    // each. One running and two waiting items give counts of 1 and 2, hence the shorter text.
    const auto count = [&](auto belongs) {
        return std::count_if(items.begin(), items.end(),
                             [&](const QueueItem &item) { return belongs(item.state); });
    };
    const auto waiting = count(isWaiting);
    if (count(isRunning) == 0 || waiting == 0)
        return {};
    if (waiting == 1)
        return QStringLiteral("note: your next download will start when the current one finishes! "
                              "if we do downloads simultaneously, we risk getting your IP blocked. "
                              "so, downloads run one at a time. hang tight...");
    return QStringLiteral("hang tight -- downloads run one at a time so the site doesn't block your IP.");
}

bool hasDone(const QList<QueueItem> &items)
{
    return std::any_of(items.begin(), items.end(), [](const QueueItem &item) { return isDone(item.state); });
}

bool isErrorState(const QList<QueueItem> &items)
{
    // last() needs a non-empty list, so emptiness is tested first.
    return !items.isEmpty() && items.last().state.isError();
}

QString rowTitle(const QueueItem &item)
{
    return item.title.isEmpty() ? item.url : item.title;
}

QString attributionText(const QueueItem &item)
{
    // A citation names the whole title and the page itself, not the engine's data for it.
    const QString title = item.fullTitle.isEmpty() ? rowTitle(item) : item.fullTitle;
    return QStringLiteral("Source: ") + title + QStringLiteral("\nURL: ")
        + ProvenanceAddress::withoutEngineData(item.url);
}

QString redownloadSkipNote(int skippedCount)
{
    if (skippedCount < 1)
        return {};
    return QString::number(skippedCount) + (skippedCount == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
        + QStringLiteral(" skipped — no download URL (e.g. original footage)");
}

} // namespace QueueDisplay
