/*
 * Sorts a drop into an action without carrying it out. firstItem() reduces the drop to one item,
 * whose kind tells which rule fits: forFile() for a path, forWebAddress() for an address,
 * webAddressFromText() for plain text. A folder takes two steps, as forFile() answers ScanFolder
 * and the files found then go through forFolderScan().
 */
#include "core/support/DropDecision.h"

#include "core/media/MediaExtensions.h"
#include "core/timeline/TimelineFormats.h"

#include <QFileInfo>
#include <QMimeData>

namespace DropDecision {

std::optional<DroppedItem> firstItem(const QMimeData &data)
{
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        // An empty address list falls through to the text below instead of ending the search.
        if (!urls.isEmpty()) {
            const QUrl &url = urls.first();
            if (url.isLocalFile())
                return DroppedItem{DroppedItem::Kind::File, url.toLocalFile()};
            // Fully encoded, so a space in the address stays "%20".
            return DroppedItem{DroppedItem::Kind::WebAddress, url.toString(QUrl::FullyEncoded)};
        }
    }
    if (data.hasText())
        return DroppedItem{DroppedItem::Kind::Text, data.text()};
    return std::nullopt;
}

bool isTimelineFile(const QString &path)
{
    return TimelineFormats::isTimelineByExtension(path);
}

Decision forFile(const QString &path)
{
    if (isTimelineFile(path))
        return {Action::OpenReport, path, {}, {}};
    // Tested before the media rule, so a folder is scanned whatever its name looks like.
    if (QFileInfo(path).isDir())
        return {Action::ScanFolder, path, {}, {}};
    if (MediaExtensions::isMediaFile(path))
        return {Action::AdoptFile, path, {}, {}};
    return {};
}

Decision forFolderScan(const QStringList &found)
{
    if (found.isEmpty())
        return {};
    if (found.size() == 1)
        return {Action::AdoptFile, found.first(), {}, {}};
    return {Action::AdoptBatch, {}, found, {}};
}

Decision forWebAddress(const QString &address, bool isImage)
{
    return {isImage ? Action::DownloadImage : Action::FillAddress, {}, {}, address};
}

std::optional<QString> webAddressFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("http")))
        return std::nullopt;
    return trimmed;
}

const QStringList &pickerExtensions()
{
    static const QStringList list = {
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("m2v"),
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("m4a"), QStringLiteral("flac"),
        QStringLiteral("ogg"),
    };
    return list;
}

QString pickerNameFilter()
{
    QStringList patterns;
    // Each extension adds two patterns, so the 13 extensions give 26.
    for (const QString &extension : pickerExtensions())
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("media files (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace DropDecision
