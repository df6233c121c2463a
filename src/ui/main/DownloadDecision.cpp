/*
 * Picks the one outcome of a download press by returning at the first check that matches, so the
 * order of the checks is their priority. The log and image tests come in as functions, and the log
 * function is not called once the queue has matched. The other two functions word the banner for a
 * logged entry and match a link against playlist entries.
 */
#include "ui/main/DownloadDecision.h"

#include "core/records/CSVLogger.h"
#include "ui/main/QueueDisplay.h"

#include <QUrl>
#include <QUrlQuery>

DownloadDecision decideDownload(const QString &address, const QList<QueueItem> &queue,
                                const std::function<std::optional<HistoryEntry>(const QString &)> &loggedEntry,
                                const std::function<bool(const QString &)> &isImageURL)
{
    for (const QueueItem &item : queue) {
        // A finished item is passed over, so its address can still go on to the log check and come
        // out as AlreadyLogged.
        if (item.url == address && !QueueDisplay::isDone(item.state))
            return {DownloadDecision::Kind::AlreadyInQueue, std::nullopt};
    }
    if (std::optional<HistoryEntry> entry = loggedEntry(address))
        return {DownloadDecision::Kind::AlreadyLogged, std::move(entry)};
    if (isImageURL(address))
        return {DownloadDecision::Kind::DirectImage, std::nullopt};
    return {DownloadDecision::Kind::ProbePlaylist, std::nullopt};
}

QString duplicateBannerText(const HistoryEntry &entry, bool fileFound)
{
    return QStringLiteral("already downloaded ") + CSVLogger::displayDate(entry.date)
        + (fileFound ? QStringLiteral(" — file is in your library") : QStringLiteral(" — file not found in library"));
}

std::optional<QString> singleEntryURL(const QString &address, const QList<PlaylistItem> &entries)
{
    const QUrl url(address);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Fully decoded, so percent escapes in the link cannot spoil the comparison: "?v=abc&list=x"
    // gives "abc", which must equal an entry's id exactly.
    const QString v = QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    if (v.isEmpty())
        return std::nullopt;
    for (const PlaylistItem &entry : entries) {
        if (entry.id == v)
            return entry.url;
    }
    return std::nullopt;
}
