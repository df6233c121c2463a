#include "media/LibraryScan.h"

#include "media/ImageMetadata.h"
#include "media/MediaExtensions.h"
#include "media/MetadataDump.h"
#include "media/MetadataTagger.h"
#include "records/OriginalSourceStore.h"

#include <QFile>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

const QString filenameKeyPrefix = QStringLiteral("filename::");

// The names of the regular files at the top of `folder`, hidden ones left out, in the order the
// folder lists them; none when it cannot be listed. The entry types come with the listing, so
// no file is looked at one by one (links, even to media files, are not regular files).
std::optional<QStringList> regularFileNames(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status{};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode);
        }
        if (regular)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

// Whether some record accounts for the file, cheapest rule first; none when the file is too
// fresh to judge now.
std::optional<bool> accountedFor(const QString &folder, const QString &name, const LoggedIndex &index,
                                 const LibraryScan::Inputs &inputs)
{
    if (index.filenames.contains(name.toLower()))
        return true;
    const std::optional<QString> id = LibraryScan::videoId(name);
    if (id && index.holdsVideoId(*id))
        return true;
    if (inputs.store && inputs.store->lookup(id, name))
        return true;
    const QString path = folder + u'/' + name;
    if (LibraryScan::shouldDeferFreshCorvantisFile(QFileInfo(path), inputs.now))
        return std::nullopt;
    const std::optional<QString> embedded = LibraryScan::embeddedSourceURL(path, inputs.ffmpegPath, inputs.dumpTimeLimit);
    const QString url = embedded.value_or(QString()).trimmed();
    return !url.isEmpty() && index.urls.contains(url);
}

qint64 missingLoggedFiles(const QString &folder, const QList<LoggedIndex::Row> &rows)
{
    qint64 missing = 0;
    for (const LoggedIndex::Row &row : rows) {
        // Each row counts: two rows naming one missing file are two rows without their file.
        if (!row.filename.isEmpty() && !QFileInfo::exists(folder + u'/' + row.filename))
            ++missing;
    }
    return missing;
}

} // namespace

namespace LibraryScan {

const QSet<QString> &mediaExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("mp4"),  QStringLiteral("mov"),  QStringLiteral("avi"),  QStringLiteral("mkv"),
        QStringLiteral("m4v"),  QStringLiteral("webm"), QStringLiteral("mxf"),  QStringLiteral("r3d"),
        QStringLiteral("braw"), QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("wav"),
        QStringLiteral("flac"), QStringLiteral("aiff"), QStringLiteral("ogg"),  QStringLiteral("aac"),
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("webp"),
        QStringLiteral("heic"), QStringLiteral("tif"),  QStringLiteral("tiff"),
    };
    return extensions;
}

std::optional<QString> videoId(const QString &filename)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\[([A-Za-z0-9_\-]{6,64})\])"));
    // Most names carry no bracket at all; the expression is not worth running for them.
    if (!filename.contains(u'['))
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(filename);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool shouldDeferFreshCorvantisFile(const QFileInfo &file, const QDateTime &now)
{
    if (!videoId(file.fileName()))
        return false;
    QFileInfo fresh(file);
    fresh.refresh();
    if (!fresh.exists())
        return false;
    QDateTime reference = fresh.lastModified();
    if (!reference.isValid())
        reference = fresh.birthTime();
    if (!reference.isValid())
        return false;
    return reference.msecsTo(now) < std::chrono::milliseconds(freshness).count();
}

std::optional<QString> embeddedSourceURL(const QString &path, const QString &ffmpegPath,
                                         std::chrono::milliseconds limit)
{
    if (ImageMetadata::imageExtensions().contains(MediaExtensions::lowerExtension(path))) {
        if (std::optional<QString> tag = ImageMetadata::hasCrvtTag(path))
            return tag;
    }
    if (ffmpegPath.isEmpty())
        return std::nullopt;
    const QString dump = MetadataDump::run(ffmpegPath, path, limit);
    if (dump.isEmpty())
        return std::nullopt;
    const auto embedded = MetadataTagger::parseEmbeddedSourceURL(dump);
    if (!embedded)
        return std::nullopt;
    return embedded->url;
}

QStringList orphanedKeys(const QStringList &storeKeys, const QList<LoggedIndex::Row> &rows,
                         const QString &dismissedOrphanKeys)
{
    if (storeKeys.isEmpty())
        return {};
    QSet<QString> loggedIds;
    QSet<QString> loggedNames;
    for (const LoggedIndex::Row &row : rows) {
        if (!row.videoId.isEmpty())
            loggedIds.insert(row.videoId);
        if (!row.filename.isEmpty())
            loggedNames.insert(row.filename);
    }
    const QStringList dismissedList = dismissedOrphanKeys.split(QStringLiteral("|||"), Qt::SkipEmptyParts);
    const QSet<QString> dismissed(dismissedList.cbegin(), dismissedList.cend());
    QStringList orphans;
    for (const QString &key : storeKeys) {
        const bool prefixed = key.startsWith(filenameKeyPrefix);
        const QString name = prefixed ? key.mid(filenameKeyPrefix.size()) : key;
        if (dismissed.contains(name))
            continue;
        if (prefixed ? !loggedNames.contains(name) : !loggedIds.contains(key))
            orphans.append(key);
    }
    std::sort(orphans.begin(), orphans.end());
    return orphans;
}

std::optional<Outcome> run(const Inputs &inputs)
{
    if (inputs.folder.isEmpty())
        return std::nullopt;
    const std::optional<QStringList> names = regularFileNames(inputs.folder);
    if (!names)
        return std::nullopt;
    const LoggedIndex index = LoggedIndex::read(inputs.logPath);

    Outcome outcome;
    for (const QString &name : *names) {
        if (!mediaExtensions().contains(MediaExtensions::lowerExtension(name)))
            continue;
        const std::optional<bool> accounted = accountedFor(inputs.folder, name, index, inputs);
        if (accounted && !*accounted)
            outcome.candidates.append(inputs.folder + u'/' + name);
    }

    LibraryIntegritySummary &summary = outcome.summary;
    summary.csvMissingFiles = outcome.candidates.size();
    if (inputs.locationMode == QLatin1String("strictLocal"))
        summary.missingLoggedFiles = missingLoggedFiles(inputs.folder, index.rows);
    const QStringList storeKeys = inputs.store ? inputs.store->cache().keys() : QStringList();
    summary.orphanedKeys = orphanedKeys(storeKeys, index.rows, inputs.dismissedOrphanKeys);
    summary.orphanedMetadata = summary.orphanedKeys.size();
    return outcome;
}

} // namespace LibraryScan
