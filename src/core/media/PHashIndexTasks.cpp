// The index's migration, its completion at launch and the merge of cloud-sync conflict copies.
#include "core/media/PHashIndexTasks.h"

#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexFile.h"
#include "core/media/PHashManager.h"

#include "core/media/LoggedIndex.h"

#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

namespace PHashIndexTasks {

namespace {

using PHashIndex::currentVersion;
using PHashIndex::Index;
using PHashIndex::indexFileName;
using PHashIndex::indexPathIn;
using PHashIndex::loadIndex;
using PHashIndex::saveHash;
using PHashIndex::versionKey;
using PHashManager::computeHashes;
namespace detail = PHashIndex::detail;

constexpr int kFilenameField = CSVLogger::columnIndex(CSVLogger::Column::Filename);

bool isConflictCopy(const QString &name)
{
    return name.startsWith(QLatin1String("phash_index")) && name.endsWith(QLatin1String(".json"))
        && name != indexFileName;
}

// The log's file name without the white space and double quotes around it.
QString trimmedFileName(const QString &field)
{
    const auto strip = [](QChar c) { return c.isSpace() || c == u'"'; };
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && strip(field.at(begin)))
        ++begin;
    while (end > begin && strip(field.at(end - 1)))
        --end;
    return field.mid(begin, end - begin);
}

} // namespace

void migrateIfNeeded(const Library &library)
{
    const QString path = indexPathIn(library.folder());
    QMutexLocker guard(&detail::writeLock());
    const Index index = loadIndex(path);
    if (index.isEmpty() || index.value(versionKey) == currentVersion)
        return;
    // Entries of an older format would never match; the launch indexing fingerprints the logged
    // files again.
    detail::writeIndexFile(path, Index{{versionKey, currentVersion}});
}

void indexMissingHashes(Library &library)
{
    const QString libraryFolder = library.folder();
    const QString path = indexPathIn(libraryFolder);
    const Index index = loadIndex(path);
    // An id that rows of other pages and files share names no one file.
    QSet<QString> handed = LoggedIndex::sharedVideoIdsIn(library.logPath());
    for (const LoggedRow &logged : library.log().readEntries()) {
        if (!logged.holds(kFilenameField))
            continue;
        const QString videoId = logged.row.videoId.trimmed();
        if (videoId.isEmpty() || index.contains(videoId) || handed.contains(videoId))
            continue;
        const QString name = trimmedFileName(logged.row.filename);
        if (name.isEmpty())
            continue;
        const QString file = QDir(libraryFolder).filePath(name);
        if (!QFileInfo(file).isFile())
            continue;
        if (const auto hashes = computeHashes(file)) {
            saveHash(videoId, *hashes, path);
            handed.insert(videoId);
        }
    }
}

void mergeConflictCopies(const QString &libraryFolder)
{
    const QDir dataFolder(Library::dataFolderOf(libraryFolder));
    if (!dataFolder.exists())
        return;
    QStringList copies;
    for (const QString &name : dataFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (isConflictCopy(name))
            copies.append(name);
    }
    if (copies.isEmpty())
        return;

    {
        const QString path = dataFolder.filePath(indexFileName);
        QMutexLocker guard(&detail::writeLock());
        Index merged = loadIndex(path);
        merged.insert(versionKey, currentVersion);
        for (const QString &name : copies) {
            const Index copy = loadIndex(dataFolder.filePath(name));
            for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
                // The index's own entries win over every copy's, an earlier copy's over a later's.
                if (it.key() != versionKey && !merged.contains(it.key()))
                    merged.insert(it.key(), it.value());
            }
        }
        // Copies are archived only once their entries are in the index: after a failed write
        // they stay, and the next merge meets them again.
        if (!detail::writeIndexFile(path, merged))
            return;
    }

    const QString archive = dataFolder.filePath(CSVLogger::conflictsFolderName);
    QDir().mkpath(archive);
    for (const QString &name : copies) {
        // rename() never replaces an archived copy of the same name; the copy then stays where it
        // is, and merging it again changes nothing.
        QFile::rename(dataFolder.filePath(name), QDir(archive).filePath(name));
    }
}

} // namespace PHashIndexTasks
