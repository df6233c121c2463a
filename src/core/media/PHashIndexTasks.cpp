// The index's migration, its completion at launch and the merge of cloud-sync conflict copies.
#include "core/media/PHashIndexTasks.h"

#include "core/media/PHashIndex.h"
#include "core/media/PHashIndexFile.h"
#include "core/media/PHashManager.h"

#include "core/media/LoggedIndex.h"

#include "core/base/ListedName.h"
#include "core/base/OwnThreads.h"
#include "core/base/WordHash.h"

#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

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

bool isConflictCopy(const QString &name)
{
    return name.startsWith(QLatin1String("phash_index")) && name.endsWith(QLatin1String(".json"))
        && name != indexFileName;
}

// The items directly in `folder`, by the hash of each name's UTF-8: asked for every row of the
// log, where the disk was asked for each. A name found is only a candidate, looked at on the disk
// before its file is fingerprinted, so the quick unseeded hash serves.
QSet<quint64> listedNameHashes(const QString &folder)
{
    QSet<quint64> hashes;
    ListedName::forEachIn(
        folder, [&hashes](QByteArrayView ascii) { hashes.insert(WordHash::of(ascii)); },
        [&hashes](const QString &text) { hashes.insert(WordHash::of(text.toUtf8())); });
    return hashes;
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
    // The index's ids as UTF-8, asked with each row's bytes as they stand: no text is made for a
    // row whose id the index holds. The index is read while the folder is listed, each the pass's
    // largest cost before the log's first row with a long library.
    QSet<QByteArray> indexed;
    QSet<quint64> listed;
    std::atomic<int> next = 0;
    OwnThreads::runOnEach(2, [&] {
        for (int part; (part = next++) < 2;) {
            if (part == 0) {
                const Index index = loadIndex(path);
                indexed.reserve(index.size());
                for (auto id = index.keyBegin(); id != index.keyEnd(); ++id)
                    indexed.insert(id->toUtf8());
            } else {
                listed = listedNameHashes(libraryFolder);
            }
        }
    });
    // The rows whose file is listed and whose id the index lacks, in log order, gathered as the
    // log streams by: its rows held whole, and a look at the disk for each, took a launch with a
    // long log seconds of a core and gigabytes.
    struct Wanted
    {
        QString videoId;
        QString name;
    };
    QList<Wanted> wanted;
    LoggedIndex::forEachRow(library.logPath(), [&](const LoggedIndex::Fields &fields) {
        if (fields.videoIds.isEmpty() || fields.filenames.isEmpty())
            return;
        // Only an item directly in the folder: a row's name never leads out of it.
        const QByteArrayView name = fields.filenames.first();
        if (!ListedName::isSingleComponentUtf8(name) || !listed.contains(WordHash::of(name)))
            return;
        const QByteArrayView videoId = fields.videoIds.first();
        if (!indexed.contains(QByteArray::fromRawData(videoId.data(), videoId.size())))
            wanted.append({QString::fromUtf8(videoId), QString::fromUtf8(name)});
    });
    // A library whose index is up to date, as at most launches, is done; the ids that rows of
    // other pages and files share, and that name no one file, are only read for files to add.
    if (wanted.isEmpty())
        return;
    QSet<QString> handed = LoggedIndex::sharedVideoIdsIn(library.logPath());
    const QDir folder(libraryFolder);
    for (const Wanted &one : std::as_const(wanted)) {
        if (handed.contains(one.videoId))
            continue;
        const QString file = folder.filePath(one.name);
        if (!QFileInfo(file).isFile())
            continue;
        if (const auto hashes = computeHashes(file)) {
            saveHash(one.videoId, *hashes, path);
            handed.insert(one.videoId);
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
