/*
 * Decides what a dropped path leads to, turning library files away before the general drop rules
 * or a folder scan see them.
 */
#include "ui/history/HistoryDropRules.h"

#include "core/media/MediaFolderScan.h"

#include <QDir>
#include <QFileInfo>

namespace HistoryDropRules {

bool isInsideLibrary(const QString &path, const QString &libraryFolder)
{
    if (libraryFolder.isEmpty())
        return false;
    const QString dropped = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString library = QDir::cleanPath(QFileInfo(libraryFolder).absoluteFilePath());
    // The added slash keeps siblings apart: with library /a/lib, /a/lib/x.mp4 is inside, but
    // /a/lib2/x.mp4 and /a/lib itself are not.
    return dropped.startsWith(library + QLatin1Char('/'));
}

DropDecision::Decision forFile(const QString &path, const QString &libraryFolder)
{
    if (isInsideLibrary(path, libraryFolder))
        return {};
    DropDecision::Decision decision = DropDecision::forFile(path);
    if (decision.action == DropDecision::Action::ScanFolder)
        return DropDecision::forFolderScan(MediaFolderScan::scanDirectoryForMedia(path));
    return decision;
}

} // namespace HistoryDropRules
