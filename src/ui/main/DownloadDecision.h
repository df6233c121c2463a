#pragma once

#include "core/records/HistoryEntry.h"
#include "ui/main/QueueBackend.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a press of download does with the address in the field, before anything is queued.
struct DownloadDecision
{
    enum class Kind {
        AlreadyInQueue, // the address waits or runs in the queue: "already in queue"
        AlreadyLogged,  // the address is in the download log: the duplicate banner
        DirectImage,    // an image address: the direct image download
        ProbePlaylist,  // ask the engine whether the address is a playlist
    };
    Kind kind = Kind::ProbePlaylist;
    std::optional<HistoryEntry> loggedEntry; // for AlreadyLogged
};

// The checks in their order. The log is asked only when the queue does not hold the address.
// Addresses compare exactly (case-sensitive); queue items that are finished or failed do not
// count. `loggedEntry` answers the newest logged entry of an address.
DownloadDecision decideDownload(const QString &address, const QList<QueueItem> &queue,
                                const std::function<std::optional<HistoryEntry>(const QString &)> &loggedEntry,
                                const std::function<bool(const QString &)> &isImageURL);

// The first line of the duplicate banner: "already downloaded ", the logged date in local time,
// and whether the file is still in the library.
QString duplicateBannerText(const HistoryEntry &entry, bool fileFound);

// The playlist entry that the user's own link names through its "v" query item, if any.
std::optional<QString> singleEntryURL(const QString &address, const QList<PlaylistItem> &entries);
