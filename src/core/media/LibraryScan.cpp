#include "core/media/LibraryScan.h"

#include "core/media/ImageMetadata.h"
#include "core/media/LibraryScanMemory.h"
#include "core/media/LibraryScanMatch.h"
#include "core/media/LibraryScanOrphans.h"
#include "core/media/MediaExtensions.h"
#include "core/media/MetadataDump.h"
#include "core/media/MetadataTagger.h"
#include "core/records/LogReadMark.h"
#include "core/records/LoggedFiles.h"
#include "core/records/OriginalSourceStore.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// Where the first bracketed id of `name` begins, and its length. A scan asks this of every file
// in the folder; a hand-written search spares each name an expression's matching machinery.
template <typename Text>
std::optional<std::pair<qsizetype, qsizetype>> bracketedId(const Text &name)
{
    const auto isIdChar = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    };
    constexpr qsizetype shortest = 6;
    constexpr qsizetype longest = 64;
    for (qsizetype open = name.indexOf(u'['); open >= 0; open = name.indexOf(u'[', open + 1)) {
        qsizetype end = open + 1;
        while (end < name.size() && isIdChar(unit(name.at(end))))
            ++end;
        const qsizetype length = end - open - 1;
        if (length >= shortest && length <= longest && end < name.size() && unit(name.at(end)) == u']')
            return std::pair{open + 1, length};
    }
    return std::nullopt;
}

// A row's own file name or id: the first it offers, empty when it offers none.
QByteArrayView first(const QVarLengthArray<QByteArrayView, 2> &values)
{
    return values.isEmpty() ? QByteArrayView() : values.first();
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
    const auto id = bracketedId(filename);
    if (!id)
        return std::nullopt;
    return filename.mid(id->first, id->second);
}

std::optional<QByteArrayView> videoId(QByteArrayView utf8Name)
{
    const auto id = bracketedId(utf8Name);
    if (!id)
        return std::nullopt;
    return utf8Name.sliced(id->first, id->second);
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
    LibraryScanOrphans orphans(storeKeys, dismissedOrphanKeys);
    for (const LoggedIndex::Row &row : rows) {
        if (!orphans.wantsRows())
            break;
        orphans.add(row.filename.toUtf8(), row.videoId.toUtf8());
    }
    return orphans.keys();
}

} // namespace LibraryScan

namespace {

using LibraryScan::Inputs;
using LibraryScan::Outcome;
using Digest = LibraryScanMemory::Digest;

const QString kFilenameKeyPrefix = QStringLiteral("filename::");

// Rows appended at once past this (a merge of another library's log) are read as a whole log is:
// the tables of what they offer would outgrow the scan's own.
constexpr qint64 kLongestAppend = 8 << 20;

// The store keys whose orphan state the rows decide: those whose name is not dismissed.
std::vector<Digest> judgedKeys(const QStringList &storeKeys, const QString &dismissedOrphanKeys)
{
    const QStringList dismissedList = dismissedOrphanKeys.split(QStringLiteral("|||"), Qt::SkipEmptyParts);
    const QSet<QString> dismissed(dismissedList.cbegin(), dismissedList.cend());
    std::vector<Digest> judged;
    judged.reserve(size_t(storeKeys.size()));
    for (const QString &key : storeKeys) {
        const bool prefixed = key.startsWith(kFilenameKeyPrefix);
        if (!dismissed.contains(prefixed ? key.mid(kFilenameKeyPrefix.size()) : key))
            judged.push_back(LibraryScanMemory::digest(key));
    }
    std::sort(judged.begin(), judged.end());
    return judged;
}

bool holds(const std::vector<Digest> &sorted, const Digest &digest)
{
    return std::binary_search(sorted.cbegin(), sorted.cend(), digest);
}

// The address the file carries, trimmed, as UTF-8. With a memory, a file whose inode, size and
// modification time are those it had when the processor last read it, under the same processor
// and limit, is not read again; `kept` gathers what the next scan may reuse.
QByteArray embeddedAddress(const QString &path, const Inputs &inputs, const LibraryScanMemory *memory,
                           QHash<QString, LibraryScanMemory::Embedded> *kept)
{
    const auto read = [&] {
        return LibraryScan::embeddedSourceURL(path, inputs.ffmpegPath, inputs.dumpTimeLimit)
            .value_or(QString())
            .trimmed()
            .toUtf8();
    };
    const std::optional<LoggedFiles::Stamp> stamp = memory ? LoggedFiles::stampOf(path) : std::nullopt;
    if (!stamp)
        return read();
    LibraryScanMemory::Embedded now{
        .file = *stamp, .ffmpegPath = inputs.ffmpegPath, .limitMs = qint64(inputs.dumpTimeLimit.count())};
    const auto known = memory->embedded.constFind(path);
    if (known != memory->embedded.cend() && known->file == now.file && known->ffmpegPath == now.ffmpegPath
        && known->limitMs == now.limitMs) {
        now.address = known->address;
    } else {
        now.address = read();
    }
    kept->insert(path, now);
    return now.address;
}

// Whether a file that the log does not account for is settled by something else: the store
// holds it, or it may still wait for its row.
bool settledOtherwise(const Inputs &inputs, const QString &name, const std::optional<QString> &videoId,
                      const QString &path)
{
    if (inputs.store && inputs.store->lookup(videoId, name))
        return true;
    return LibraryScan::shouldDeferFreshCorvantisFile(QFileInfo(path), inputs.now);
}

// Where the next scan may go on from: the end of the log just read whole, when it still stands as
// it stood before the read (`before`).
std::optional<LogReadMark> markOf(const QString &logPath, const std::optional<LoggedFiles::Stamp> &before)
{
    if (!before || LoggedFiles::stampOf(logPath) != before)
        return std::nullopt;
    return LogReadMark::of(logPath, *before);
}

std::optional<Outcome> wholeScan(const Inputs &inputs, LibraryScanMatch &match, LibraryScanMemory *memory)
{
    const bool strictLocal = inputs.locationMode == QLatin1String("strictLocal");
    const QStringList storeKeys = inputs.store ? inputs.store->cache().keys() : QStringList();
    LibraryScanOrphans orphans(storeKeys, inputs.dismissedOrphanKeys);
    Outcome outcome;
    LibraryIntegritySummary &summary = outcome.summary;
    const std::optional<LoggedFiles::Stamp> logBefore = memory ? LoggedFiles::stampOf(inputs.logPath) : std::nullopt;

    // What the rows tell is taken as they stream by: a large log's rows are never held, only the
    // folder's names and the store's keys that they are matched against.
    const QString folderPrefix = inputs.folder + u'/';
    qint64 missing = 0;
    qint64 passes = 1;
    LoggedIndex::forEachRow(inputs.logPath, [&](const LoggedIndex::Fields &fields) {
        match.add(fields);
        const QByteArrayView filename = first(fields.filenames);
        // Each row counts: two rows naming one missing file are two rows without their file.
        if (strictLocal && !filename.isEmpty() && !QFileInfo::exists(folderPrefix + QString::fromUtf8(filename)))
            ++missing;
        orphans.add(filename, first(fields.videoIds));
    });
    if (strictLocal)
        summary.missingLoggedFiles = missing;
    summary.orphanedKeys = orphans.keys();
    summary.orphanedMetadata = summary.orphanedKeys.size();

    // Files that no cheaper rule settles are judged by the address they carry, all of them
    // against the log in one more pass.
    std::vector<Digest> loggedFiles;
    if (memory)
        loggedFiles.reserve(size_t(match.size()));
    QSet<QString> unloggedFiles;
    QHash<QString, LibraryScanMemory::Embedded> embedded;
    QList<std::pair<QString, QByteArray>> byAddress; // path, address
    QSet<QByteArray> wantedAddresses;
    const bool listed = match.forEachFile([&](const QString &name, const std::optional<QString> &videoId, bool logged) {
        if (logged) {
            if (memory)
                loggedFiles.push_back(LibraryScanMemory::digest(name));
            return true;
        }
        if (memory)
            unloggedFiles.insert(name);
        const QString path = folderPrefix + name;
        if (settledOtherwise(inputs, name, videoId, path))
            return true;
        const QByteArray address = embeddedAddress(path, inputs, memory, &embedded);
        if (!address.isEmpty())
            wantedAddresses.insert(address);
        byAddress.append({path, address});
        return true;
    });
    if (!listed)
        return std::nullopt;
    QSet<QByteArray> loggedAddresses;
    if (!wantedAddresses.isEmpty()) {
        ++passes;
        LoggedIndex::forEachRow(inputs.logPath, [&](const LoggedIndex::Fields &fields) {
            for (const QByteArrayView url : fields.urls) {
                if (wantedAddresses.contains(QByteArray::fromRawData(url.data(), url.size())))
                    loggedAddresses.insert(url.toByteArray());
            }
        });
    }
    for (const auto &[path, address] : std::as_const(byAddress)) {
        if (address.isEmpty() || !loggedAddresses.contains(address))
            outcome.candidates.append(path);
    }
    summary.csvMissingFiles = outcome.candidates.size();

    if (memory) {
        LibraryScanMemory next;
        next.folder = inputs.folder;
        next.logPath = inputs.logPath;
        next.locationMode = inputs.locationMode;
        std::sort(loggedFiles.begin(), loggedFiles.end());
        next.loggedFiles = std::move(loggedFiles);
        next.unloggedFiles = std::move(unloggedFiles);
        next.judgedKeys = judgedKeys(storeKeys, inputs.dismissedOrphanKeys);
        next.orphanedKeys = summary.orphanedKeys;
        for (const QByteArray &address : std::as_const(wantedAddresses))
            next.addressLogged.insert(address, loggedAddresses.contains(address));
        next.embedded = std::move(embedded);
        next.lastReading = LibraryScanMemory::Reading::Whole;
        next.lastLogBytes = logBefore ? logBefore->size * passes : 0;
        // Each row's missing file is counted afresh as the folder changes; a count kept from
        // here could not follow the files that come and go.
        if (!strictLocal)
            next.logMark = markOf(inputs.logPath, logBefore);
        *memory = std::move(next);
    }
    return outcome;
}

// What the rows appended since the last scan offer.
struct AppendedRows
{
    QSet<QString> names; // lower-cased
    QSet<QByteArray> videoIds;
    QSet<QByteArray> urls;
    QList<std::pair<QByteArray, QByteArray>> own; // each row's own file name and video id
};

// The outcome from the rows appended since the last scan and what it left, when those settle it
// exactly; none where anything is in doubt, and `memory` is left as it was then.
std::optional<Outcome> resumedScan(const Inputs &inputs, LibraryScanMemory &memory)
{
    if (!memory.logMark || memory.folder != inputs.folder || memory.logPath != inputs.logPath
        || memory.locationMode != inputs.locationMode)
        return std::nullopt;
    const std::unique_ptr<QFile> log = memory.logMark->openKept(inputs.logPath);
    if (!log)
        return std::nullopt;
    const qint64 from = memory.logMark->end();
    const qint64 appendedBytes = log->size() - from;
    if (appendedBytes > kLongestAppend)
        return std::nullopt;
    const std::optional<LoggedFiles::Stamp> logBefore = LoggedFiles::stampOf(inputs.logPath);
    AppendedRows rows;
    const bool read = LoggedIndex::forEachRowAfter(*log, from, [&](const LoggedIndex::Fields &fields) {
        for (const QByteArrayView name : fields.filenames)
            rows.names.insert(QString::fromUtf8(name).toLower());
        for (const QByteArrayView id : fields.videoIds)
            rows.videoIds.insert(id.toByteArray());
        for (const QByteArrayView url : fields.urls)
            rows.urls.insert(url.toByteArray());
        rows.own.append({first(fields.filenames).toByteArray(), first(fields.videoIds).toByteArray()});
    });
    if (!read)
        return std::nullopt;

    // The orphans only lose keys as rows are appended; a key judged now that was not judged then
    // (new, or no longer dismissed) may be accounted for by any row.
    const QStringList storeKeys = inputs.store ? inputs.store->cache().keys() : QStringList();
    const std::vector<Digest> judged = judgedKeys(storeKeys, inputs.dismissedOrphanKeys);
    if (!std::includes(memory.judgedKeys.cbegin(), memory.judgedKeys.cend(), judged.cbegin(), judged.cend()))
        return std::nullopt;
    QStringList stillOrphaned;
    for (const QString &key : std::as_const(memory.orphanedKeys)) {
        if (holds(judged, LibraryScanMemory::digest(key)))
            stillOrphaned.append(key);
    }
    LibraryScanOrphans orphans(stillOrphaned, inputs.dismissedOrphanKeys);
    for (const auto &[filename, videoId] : std::as_const(rows.own))
        orphans.add(filename, videoId);

    Outcome outcome;
    std::vector<Digest> loggedFiles;
    loggedFiles.reserve(memory.loggedFiles.size() + 1);
    QSet<QString> unloggedFiles;
    QHash<QByteArray, bool> addressLogged = memory.addressLogged;
    QHash<QString, LibraryScanMemory::Embedded> embedded;
    const QString folderPrefix = inputs.folder + u'/';
    size_t stillLogged = 0; // files logged then, and here now
    bool inDoubt = false;
    // Stops the listing: the rows appended do not settle the outcome.
    const auto doubt = [&inDoubt] {
        inDoubt = true;
        return false;
    };
    const auto take = [&](const QString &name, const std::optional<QString> &videoId) {
        const QByteArray id = videoId && !rows.videoIds.isEmpty() ? videoId->toUtf8() : QByteArray();
        const Digest digest = LibraryScanMemory::digest(name);
        // Names and whole ids logged stay logged as rows are appended.
        const bool loggedBefore = holds(memory.loggedFiles, digest);
        const auto loggedByAppended = [&] {
            return (!rows.names.isEmpty() && rows.names.contains(name.toLower())) || (!id.isEmpty() && rows.videoIds.contains(id));
        };
        // A short id counts when it begins exactly one logged id: a row appended that begins it
        // may make or undo that, which only the whole log tells.
        if (id.size() >= 8 && id.size() <= 10) {
            for (const QByteArray &logged : std::as_const(rows.videoIds)) {
                if (logged.startsWith(id) && !loggedByAppended())
                    return doubt();
            }
        }
        if (loggedBefore || loggedByAppended()) {
            loggedFiles.push_back(digest);
            stillLogged += loggedBefore ? 1 : 0;
            return true;
        }
        const bool asked = memory.unloggedFiles.contains(name);
        const QString path = folderPrefix + name;
        if (settledOtherwise(inputs, name, videoId, path)) {
            if (asked)
                unloggedFiles.insert(name);
            return true;
        }
        // New since, or settled otherwise then: whether an earlier row names it is not known.
        if (!asked)
            return doubt();
        unloggedFiles.insert(name);
        const QByteArray address = embeddedAddress(path, inputs, &memory, &embedded);
        if (address.isEmpty()) {
            outcome.candidates.append(path);
            return true;
        }
        const auto known = addressLogged.find(address);
        if (known == addressLogged.end())
            return doubt();
        if (!*known && rows.urls.contains(address))
            *known = true;
        if (!*known)
            outcome.candidates.append(path);
        return true;
    };
    // The folder's files are only named here: listed once, with no table to match rows against.
    const std::optional<FolderNames> listed = LibraryScanMatch::forEachMediaFile(inputs.folder, take);
    if (!listed || inDoubt)
        return std::nullopt;
    outcome.listedNames = *listed;

    LibraryIntegritySummary &summary = outcome.summary;
    summary.orphanedKeys = orphans.keys();
    summary.orphanedMetadata = summary.orphanedKeys.size();
    summary.csvMissingFiles = outcome.candidates.size();

    // Most scans find the logged files as they were: the sorted table stands.
    if (loggedFiles.size() != stillLogged || stillLogged != memory.loggedFiles.size()) {
        std::sort(loggedFiles.begin(), loggedFiles.end());
        memory.loggedFiles = std::move(loggedFiles);
    }
    memory.unloggedFiles = std::move(unloggedFiles);
    memory.judgedKeys = judged;
    memory.orphanedKeys = summary.orphanedKeys;
    memory.addressLogged = std::move(addressLogged);
    memory.embedded = std::move(embedded);
    memory.logMark = markOf(inputs.logPath, logBefore);
    memory.lastReading = LibraryScanMemory::Reading::Appended;
    memory.lastLogBytes = appendedBytes;
    return outcome;
}

// run(), with `memory` or without.
std::optional<Outcome> scan(const Inputs &inputs, LibraryScanMemory *memory)
{
    if (inputs.folder.isEmpty())
        return std::nullopt;
    if (memory) {
        if (std::optional<Outcome> outcome = resumedScan(inputs, *memory))
            return outcome;
    }
    std::optional<LibraryScanMatch> match = LibraryScanMatch::list(inputs.folder);
    if (!match)
        return std::nullopt;
    std::optional<Outcome> outcome = wholeScan(inputs, *match, memory);
    if (outcome)
        outcome->listedNames = match->listedNames();
    return outcome;
}

} // namespace

namespace LibraryScan {

std::optional<Outcome> run(const Inputs &inputs)
{
    return scan(inputs, nullptr);
}

std::optional<Outcome> run(const Inputs &inputs, LibraryScanMemory &memory)
{
    return scan(inputs, &memory);
}

} // namespace LibraryScan
