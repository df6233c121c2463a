#pragma once

#include "core/records/QueueItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Which file the main window's preview shows, and how its name is laid out. The preview follows
// the queue's newest file unless the user picked a finished row; these rules derive everything
// from that pick and the queue, so nothing derived is ever stored.
namespace PreviewTarget {

// What the queue recorded of the file it finished last.
struct RecentFile
{
    std::optional<QUrl> file;
    QString filename;
    QString videoId;
};

// The picked row while it is still in the queue; none without a pick (a null id) or once the row
// has left the queue.
const QueueItem *previewedItem(const QList<QueueItem> &items, const QUuid &selectedId);

// The picked row's file when it has one, else the newest file.
std::optional<QUrl> fileURL(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent);
// The picked row's file name, else the newest file's.
QString filename(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent);
// The newest file's video id, also for a picked row of that same file; for another picked row the
// id in brackets in its file name.
QString videoId(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent);

// The text between the first "[" and the first "]" after it; empty when either is missing.
QString bracketedVideoId(const QString &filename);

// Still images are shown as pictures, everything else goes to the player.
bool isImageFile(const QString &path);
// Audio files that can carry music tags.
bool isMusicTagFile(const QString &path);

// The file-name line: the name split at its last dot, the base cut to its first 35 characters
// (as the user counts them) and then faded out.
inline constexpr int maxBaseLength = 35;
struct NameLine
{
    QString base;
    QString extension; // the last dot and what follows it; empty without a dot
    bool cut = false;

    friend bool operator==(const NameLine &, const NameLine &) = default;
};
NameLine nameLine(const QString &name);

} // namespace PreviewTarget
