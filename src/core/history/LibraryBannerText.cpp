/*
 * Words the banners from the counts in a summary and looks up the file behind an orphaned key. The
 * visibility test and the title add the same two counts, so for one summary a shown banner never
 * announces zero issues. The wording functions use their arguments alone; orphanFileURL() reads
 * the disk, and lists the folder just for keys without the prefix.
 */
#include "core/history/LibraryBannerText.h"

#include "core/base/ListedName.h"
#include "core/history/HistoryFileLookup.h"
#include "core/records/SourceCategory.h"

#include <QDir>
#include <QFileInfo>

namespace LibraryBannerText {

namespace {

const QString filenamePrefix = QStringLiteral("filename::");

} // namespace

QString watcherMessage(qsizetype unloggedCount)
{
    // The plural ending is empty for exactly one file, so 0 and 2 both read "files".
    return QStringLiteral("%1 new file%2 in your library folder not yet logged")
        .arg(unloggedCount)
        .arg(unloggedCount == 1 ? QString() : QStringLiteral("s"));
}

bool showsIntegrityBanner(const LibraryIntegritySummary &summary)
{
    return summary.missingLoggedFiles + summary.orphanedMetadata >= 1;
}

QString integrityTitle(const LibraryIntegritySummary &summary)
{
    const qint64 issues = summary.missingLoggedFiles + summary.orphanedMetadata;
    return QStringLiteral("library integrity: %1 issue%2").arg(issues).arg(issues == 1 ? QString() : QStringLiteral("s"));
}

QString missingFilesText(const LibraryIntegritySummary &summary)
{
    if (summary.missingLoggedFiles < 1)
        return {};
    return QStringLiteral("%1 missing file").arg(summary.missingLoggedFiles);
}

QString orphansText(const LibraryIntegritySummary &summary)
{
    if (summary.orphanedMetadata < 1)
        return {};
    return QStringLiteral("%1 orphaned metadata").arg(summary.orphanedMetadata);
}

QString categoryLabel(const QString &storedCategory)
{
    if (storedCategory.isEmpty())
        return {};
    return displayName(sourceCategoryFromStored(storedCategory));
}

std::optional<QString> orphanFileURL(const QString &key, const QString &libraryFolder,
                                     const LoggedNames &loggedNames)
{
    if (libraryFolder.isEmpty())
        return std::nullopt;
    const QDir folder(libraryFolder);
    if (key.startsWith(filenamePrefix)) {
        const QString name = key.mid(filenamePrefix.size());
        // Checked before the join: filePath() would follow a name with separators into another
        // folder, and would return an absolute path unchanged.
        if (!ListedName::isSingleComponent(name))
            return std::nullopt;
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return path;
    }
    // An empty key names nothing, and returning here also spares the folder listing.
    if (key.isEmpty())
        return std::nullopt;
    const HistoryFileLookup::Listing listing(HistoryFileLookup::listFolder(libraryFolder));
    // The match is a name within the folder, so it is joined to the folder to give a path like the
    // branch above.
    if (const auto name = listing.firstHoldingToken(key, loggedNames))
        return folder.filePath(*name);
    return std::nullopt;
}

} // namespace LibraryBannerText
