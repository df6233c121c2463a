/*
 * Matches names in the library folder against a download, in two separate ways. A finished file is
 * found by any bracketed spelling of its video id, with the modification time deciding between
 * several. Leftovers are found by the planned base name and the shape of what follows it. Both
 * look only at the folder itself, hidden files included, and return bare names without the folder.
 */
#include "core/download/OutputFileSearch.h"

#include "core/download/DownloadPlan.h"
#include "core/records/VideoMetadata.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace OutputFileSearch {

QStringList idTags(const QString &videoId)
{
    const QString written = DownloadPlan::withoutPathCharacters(
        VideoMetadata::isHashLikeId(videoId) ? Graphemes::prefix(videoId, 8) : videoId);

    // Where the spellings agree, as for a short plain id, removing the repeats leaves a single
    // tag.
    QStringList tags{QLatin1Char('[') + videoId + QLatin1Char(']'),
                     QLatin1Char('[') + written + QLatin1Char(']'),
                     QLatin1Char('[') + DownloadPlan::writtenId(videoId) + QLatin1Char(']')};
    tags.removeDuplicates();
    return tags;
}

std::optional<QString> findOutputFile(const QString &folder, const QString &videoId)
{
    const QStringList tags = idTags(videoId);
    const QDir dir(folder);
    std::optional<QString> newest;
    QDateTime newestTime;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(QLatin1String(".part")))
            continue;
        const bool carriesId = std::any_of(tags.cbegin(), tags.cend(),
                                           [&](const QString &tag) { return name.contains(tag); });
        if (!carriesId)
            continue;
        // A file whose date cannot be read counts as the oldest.
        const QDateTime modified = QFileInfo(dir.filePath(name)).lastModified();
        // The first match is taken even without a readable date. A later one replaces it only with
        // a readable date that is newer or that meets an unreadable one, so equal times keep the
        // earlier name in the listing.
        if (!newest || (modified.isValid() && (!newestTime.isValid() || modified > newestTime))) {
            newest = name;
            newestTime = modified;
        }
    }
    return newest;
}

QStringList partialFiles(const QString &folder, const QString &outputBase)
{
    // Matched against the name from the dot after the base. For "Clip", the rests ".f137.mp4" and
    // ".temp.mp4" match the first branch and ".mp4.part" the second, while ".mp4" matches neither.
    static const QRegularExpression leftover(
        QStringLiteral("^(\\.f[\\w-]+\\.\\w+|\\.temp\\.\\w+)(\\.part(-Frag\\d+)?|\\.ytdl)?$|"
                       "\\.(part(-Frag\\d+)?|ytdl)$"));
    // The dot belongs to the prefix, so that "Clip" does not claim "Clip 2.mp4.part".
    const QString prefix = outputBase + QLatin1Char('.');
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        if (leftover.match(QStringView(name).mid(outputBase.size())).hasMatch())
            found << name;
    }
    return found;
}

} // namespace OutputFileSearch
