#pragma once

#include "core/download/PlaylistItem.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Asks the download engine whether an address lists several videos (a playlist, a channel, a
// feed) without downloading or resolving any of them. Independent of the download queue: it
// neither reads nor changes the queue and can run while a download runs.
namespace PlaylistProbe {

// What one entry line looks like: id, the entry's own address, title and page address, between
// separators.
inline constexpr QLatin1String separator{"|||"};

// The main window waits for the answer before it queues anything, so a listing that hangs must
// not hold the address forever; a long channel still lists well within this.
inline constexpr std::chrono::milliseconds defaultTimeLimit{std::chrono::minutes(3)};

// The engine's arguments for the flat listing of `url`; the address follows "--" so that one
// beginning with "-" is still read as an address.
QStringList arguments(const QString &url);

// The entries of the engine's output for the listing of `page`, in printed order, all selected;
// nothing when fewer than two usable entries remain. The id is what stands before the first
// separator, the entry's own address what follows it, and the page address what follows the last,
// so a title that itself holds the separator stays whole. An entry whose page is the listed page
// itself (several videos on one page) is queued by its own address: the page would give the
// engine the first video again for every entry.
std::optional<QList<PlaylistItem>> parseOutput(const QStringList &lines, const QString &page = {});

// Runs the engine at `enginePath` and yields its entries, or nothing when the address is to be
// treated as one video: the engine could not start, failed its pin, exited non-zero, outlived
// `timeLimit`, or listed fewer than two entries, or the address is one the download refuses
// (then the engine never runs); the engine goes through the EgressProxy. The pin is checked
// on a worker thread, so the caller never waits for the engine to be hashed. Never fails and
// reports nothing; a damaged engine is then refused, and said so, by the download itself. Call it
// on a thread with an event loop; the result arrives on that thread.
QFuture<std::optional<QList<PlaylistItem>>> check(
    const QString &enginePath, const QString &url,
    std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace PlaylistProbe
