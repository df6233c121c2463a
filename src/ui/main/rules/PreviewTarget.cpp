/*
 * Works out which file the preview shows, and the name and video id that go with it, from the
 * queue, the selected row and the most recent file. A selection that is no longer in the queue
 * counts as none, and the recent file takes over. The other functions sort files by extension and
 * shorten names for display; nothing is kept between calls.
 */
#include "ui/main/rules/PreviewTarget.h"

#include "core/download/ImageURL.h"
#include "core/media/MediaExtensions.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace PreviewTarget {

// The result points into the caller's list and holds only while that list is neither changed nor
// destroyed.
const QueueItem *previewedItem(const QList<QueueItem> &items, const QUuid &selectedId)
{
    if (selectedId.isNull())
        return nullptr;
    for (const QueueItem &item : items) {
        if (item.id == selectedId)
            return &item;
    }
    return nullptr;
}

std::optional<QUrl> fileURL(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent)
{
    const QueueItem *item = previewedItem(items, selectedId);
    if (item && item->fileURL)
        return item->fileURL;
    return recent.file;
}

QString filename(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent)
{
    const QueueItem *item = previewedItem(items, selectedId);
    return item ? item->filename : recent.filename;
}

QString videoId(const QList<QueueItem> &items, const QUuid &selectedId, const RecentFile &recent)
{
    const QueueItem *item = previewedItem(items, selectedId);
    // The recent file has its id on record, so that is preferred whenever the selected row is the
    // same file; other rows have only their name to read it from.
    if (!item || item->fileURL == recent.file)
        return recent.videoId;
    return bracketedVideoId(item->filename);
}

QString bracketedVideoId(const QString &filename)
{
    const qsizetype open = filename.indexOf(QLatin1Char('['));
    if (open < 0)
        return {};
    const qsizetype close = filename.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return {};
    // For "clip [abc123].mp4" the brackets are at 5 and 12, so 6 characters from position 6 are
    // taken: "abc123".
    return filename.mid(open + 1, close - open - 1);
}

bool isImageFile(const QString &path)
{
    return ImageURL::imageExtensions().contains(MediaExtensions::lowerExtension(path));
}

bool isMusicTagFile(const QString &path)
{
    static const QSet<QString> music = {
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("ogg"),
    };
    return music.contains(MediaExtensions::lowerExtension(path));
}

// Splits at the last dot, which stays with the extension: "a.b.mp4" gives "a.b" and ".mp4". Only
// the base is shortened, so the file type stays readable.
NameLine nameLine(const QString &name)
{
    NameLine line;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    line.base = dot < 0 ? name : name.left(dot);
    line.extension = dot < 0 ? QString() : name.mid(dot);

    // Counting graphemes rather than QChars keeps an emoji or an accented letter from being cut in
    // half.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line.base);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == maxBaseLength) {
            const qsizetype end = graphemes.position();
            // A base of exactly maxBaseLength graphemes ends here too and is not marked as cut.
            if (end < line.base.size()) {
                line.base.truncate(end);
                line.cut = true;
            }
            break;
        }
    }
    return line;
}

} // namespace PreviewTarget
