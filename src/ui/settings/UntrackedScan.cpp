/*
 * Sorts the media files found below a folder into tracked and untracked by looking each one up in
 * the download log, which is read once before the walk.
 */
#include "UntrackedScan.h"

#include "media/LibraryScan.h"
#include "media/LoggedIndex.h"
#include "media/MediaFolderScan.h"

#include <QFileInfo>

namespace UntrackedScan {

UntrackedScanResults run(const QString &folder, const QString &logPath)
{
    UntrackedScanResults results;
    results.folder = folder;
    const LoggedIndex logged = LoggedIndex::read(logPath);
    for (const QString &path : MediaFolderScan::scanDirectoryForMedia(folder)) {
        const QString name = QFileInfo(path).fileName();
        const std::optional<QString> id = LibraryScan::videoId(name);
        // Either match is enough. The name is looked up in lower case, so "Clip.MP4" is sought as
        // "clip.mp4"; a file renamed since its download can still match by its id.
        const bool known = logged.filenames.contains(name.toLower()) || (id && logged.holdsVideoId(*id));
        (known ? results.tracked : results.untracked).append(path);
    }
    return results;
}

} // namespace UntrackedScan
