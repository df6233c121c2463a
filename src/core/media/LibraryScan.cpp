#include "core/media/LibraryScan.h"

#include "core/media/ImageMetadata.h"
#include "core/media/LibraryScanMemory.h"
#include "core/media/LibraryScanMatch.h"
#include "core/media/LibraryScanOrphans.h"
#include "core/media/MediaExtensions.h"
#include "core/media/MetadataDump.h"
#include "core/media/MetadataTagger.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogFieldSplitter.h"
#include "core/records/OriginalSourceStore.h"

#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The bytes just before the log's end that a later scan checks are still there: a log rewritten
// or truncated and grown again differs in them, or in its first line, or is another file.
constexpr qint64 kCheckedBeforeEnd = 4096;
// Rows appended at once past this are read as a whole log is, in blocks, rather than held.
constexpr qint64 kLongestAppend = 8 << 20;
// No log writes a first line or a row this long; the end of a log whose last line is longer is
// not kept.
constexpr qint64 kLongestLine = 64 << 10;

struct LogStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    friend bool operator==(const LogStamp &, const LogStamp &) = default;
};

LogStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::optional<LogStamp> stampOf(int handle)
{
    struct stat status{};
    if (::fstat(handle, &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

std::optional<LogStamp> stampOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

// Up to `size` bytes from `at`; fewer only at the file's end or on an error.
QByteArray readAt(int handle, qint64 at, qint64 size)
{
    QByteArray bytes(qsizetype(std::max<qint64>(size, 0)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::pread(handle, bytes.data() + got, size_t(bytes.size() - got), off_t(at + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    bytes.truncate(got);
    return bytes;
}

// One stored line (its line feed included when it has one) as the log's reader hands it on:
// valid UTF-8 as it stands, anything else through a decoder of its own, which makes replacement
// characters of what it cannot read and drops a sequence left unfinished at the file's end.
QByteArray readableLine(QByteArrayView stored, bool fileStart)
{
    static constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    if (fileStart && stored.startsWith(byteOrderMark))
        stored = stored.sliced(byteOrderMark.size());
    const QByteArrayView body = stored.endsWith('\n') ? stored.chopped(1) : stored;
    if (body.isValidUtf8())
        return body.toByteArray();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(stored);
    return text.trimmed().toUtf8();
}

// The log's first line as stored, its line feed included; empty when it has none within reach.
QByteArray firstLineOf(int handle)
{
    const QByteArray start = readAt(handle, 0, kLongestLine);
    const qsizetype feed = start.indexOf('\n');
    return feed < 0 ? QByteArray() : start.first(feed + 1);
}

// What the appended rows are read behind: the log's first line when it is the header, else
// nothing (the rows of a log whose header was deleted start at its first line).
QByteArray headerBefore(const QByteArray &firstLine)
{
    const QByteArray line = readableLine(firstLine, true);
    return CSVLogger::isHeaderLine(CSVLogger::trimmedUtf8(line)) ? line : QByteArray();
}

// Rows as stored from a line's start, made readable and put behind the header, so that
// LoggedIndex::forEachRow reads them as it reads them in the whole log; and where the rows that
// count end in the file. A last line without its line feed that does not count (cut short) is
// read again once it ends; one that counts could run on into a row appended later, so no end is
// given (-1) and the next scan reads the whole log.
struct AppendedLog
{
    QByteArray log;
    qint64 end = -1;
};

AppendedLog appendedLog(const QByteArray &header, QByteArrayView stored, qint64 storedAt)
{
    AppendedLog appended;
    if (!header.isEmpty())
        appended.log = header + '\n';
    qsizetype lastStart = 0;
    for (qsizetype from = 0; from < stored.size();) {
        const qsizetype feed = stored.indexOf('\n', from);
        const qsizetype next = feed < 0 ? stored.size() : feed + 1;
        appended.log += readableLine(stored.sliced(from, next - from), false);
        if (feed >= 0)
            appended.log += '\n';
        lastStart = from;
        from = next;
    }
    if (stored.isEmpty() || stored.endsWith('\n'))
        appended.end = storedAt + stored.size();
    else if (CSVLogger::countedLength(appended.log) < appended.log.size())
        appended.end = storedAt + lastStart;
    return appended;
}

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
    struct stat status{};
    if (!memory || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return read();
    LibraryScanMemory::Embedded now{.inode = quint64(status.st_ino),
                                    .size = qint64(status.st_size),
                                    .modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                                    .ffmpegPath = inputs.ffmpegPath,
                                    .limitMs = qint64(inputs.dumpTimeLimit.count())};
    const auto known = memory->embedded.constFind(path);
    if (known != memory->embedded.cend() && known->inode == now.inode && known->size == now.size
        && known->modifiedNs == now.modifiedNs && known->ffmpegPath == now.ffmpegPath && known->limitMs == now.limitMs) {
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

// Where the next scan may go on from: the log as it stands when it is the one just read whole
// (`before`, taken before the read, still holds), with what must stay as it is.
void rememberLogEnd(const QString &logPath, const std::optional<LogStamp> &before, LibraryScanMemory &memory)
{
    QFile log(logPath);
    if (!before || !log.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const int handle = log.handle();
    if (stampOf(handle) != before)
        return;
    memory.firstLine = firstLineOf(handle);
    // A first line that is blank leaves where the header stands to the lines after it.
    if (memory.firstLine.isEmpty() || CSVLogger::trimmedUtf8(readableLine(memory.firstLine, true)).isEmpty())
        return;
    const qint64 size = before->size;
    const qint64 from = std::max<qint64>(memory.firstLine.size(), size - kLongestLine);
    const QByteArray tail = readAt(handle, from, size - from);
    const qsizetype feed = tail.lastIndexOf('\n');
    if (tail.size() != size - from || (feed < 0 && from > memory.firstLine.size()))
        return;
    const qint64 lastStart = from + feed + 1;
    const qint64 end = appendedLog(headerBefore(memory.firstLine), QByteArrayView(tail).sliced(lastStart - from), lastStart).end;
    if (end < 0)
        return;
    memory.logDevice = before->device;
    memory.logInode = before->inode;
    memory.logEnd = end;
    memory.beforeEnd = readAt(handle, std::max<qint64>(0, end - kCheckedBeforeEnd), std::min(end, kCheckedBeforeEnd));
    memory.resumable = true;
}

std::optional<Outcome> wholeScan(const Inputs &inputs, LibraryScanMatch &match, LibraryScanMemory *memory)
{
    const bool strictLocal = inputs.locationMode == QLatin1String("strictLocal");
    const QStringList storeKeys = inputs.store ? inputs.store->cache().keys() : QStringList();
    LibraryScanOrphans orphans(storeKeys, inputs.dismissedOrphanKeys);
    Outcome outcome;
    LibraryIntegritySummary &summary = outcome.summary;
    const std::optional<LogStamp> logBefore = memory ? stampOf(inputs.logPath) : std::nullopt;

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
    for (qsizetype file = 0; file < match.size(); ++file) {
        const QString name = match.name(file);
        if (match.logged(file)) {
            if (memory)
                loggedFiles.push_back(LibraryScanMemory::digest(name));
            continue;
        }
        if (memory)
            unloggedFiles.insert(name);
        const QString path = folderPrefix + name;
        if (settledOtherwise(inputs, name, match.videoId(file), path))
            continue;
        const QByteArray address = embeddedAddress(path, inputs, memory, &embedded);
        if (!address.isEmpty())
            wantedAddresses.insert(address);
        byAddress.append({path, address});
    }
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
            rememberLogEnd(inputs.logPath, logBefore, next);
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
std::optional<Outcome> resumedScan(const Inputs &inputs, const LibraryScanMatch &match, LibraryScanMemory &memory)
{
    if (!memory.resumable || memory.folder != inputs.folder || memory.logPath != inputs.logPath
        || memory.locationMode != inputs.locationMode)
        return std::nullopt;
    QFile log(inputs.logPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const int handle = log.handle();
    const std::optional<LogStamp> stamp = stampOf(handle);
    if (!stamp || stamp->device != memory.logDevice || stamp->inode != memory.logInode || stamp->size < memory.logEnd
        || stamp->size - memory.logEnd > kLongestAppend)
        return std::nullopt;
    qint64 bytesRead = 0;
    const auto readBack = [&](qint64 at, qint64 size) {
        QByteArray bytes = readAt(handle, at, size);
        bytesRead += bytes.size();
        return bytes;
    };
    if (readBack(0, memory.firstLine.size()) != memory.firstLine
        || readBack(memory.logEnd - memory.beforeEnd.size(), memory.beforeEnd.size()) != memory.beforeEnd)
        return std::nullopt;
    const QByteArray stored = readBack(memory.logEnd, stamp->size - memory.logEnd);
    if (stored.size() != stamp->size - memory.logEnd)
        return std::nullopt;
    const AppendedLog appended = appendedLog(headerBefore(memory.firstLine), stored, memory.logEnd);
    if (appended.end < 0)
        return std::nullopt;
    AppendedRows rows;
    LoggedIndex::forEachRow(QByteArrayView(appended.log), [&](const LoggedIndex::Fields &fields) {
        for (const QByteArrayView name : fields.filenames)
            rows.names.insert(QString::fromUtf8(name).toLower());
        for (const QByteArrayView id : fields.videoIds)
            rows.videoIds.insert(id.toByteArray());
        for (const QByteArrayView url : fields.urls)
            rows.urls.insert(url.toByteArray());
        rows.own.append({first(fields.filenames).toByteArray(), first(fields.videoIds).toByteArray()});
    });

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
    for (qsizetype file = 0; file < match.size(); ++file) {
        const QString name = match.name(file);
        const std::optional<QString> videoId = match.videoId(file);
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
                    return std::nullopt;
            }
        }
        if (loggedBefore || loggedByAppended()) {
            loggedFiles.push_back(digest);
            stillLogged += loggedBefore ? 1 : 0;
            continue;
        }
        const bool asked = memory.unloggedFiles.contains(name);
        const QString path = folderPrefix + name;
        if (settledOtherwise(inputs, name, videoId, path)) {
            if (asked)
                unloggedFiles.insert(name);
            continue;
        }
        // New since, or settled otherwise then: whether an earlier row names it is not known.
        if (!asked)
            return std::nullopt;
        unloggedFiles.insert(name);
        const QByteArray address = embeddedAddress(path, inputs, &memory, &embedded);
        if (address.isEmpty()) {
            outcome.candidates.append(path);
            continue;
        }
        const auto known = addressLogged.find(address);
        if (known == addressLogged.end())
            return std::nullopt;
        if (!*known && rows.urls.contains(address))
            *known = true;
        if (!*known)
            outcome.candidates.append(path);
    }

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
    // The checked bytes now end where the counted rows do.
    const QByteArray around = memory.beforeEnd + stored.first(appended.end - memory.logEnd);
    memory.beforeEnd = around.right(std::min(appended.end, kCheckedBeforeEnd));
    memory.logEnd = appended.end;
    memory.lastReading = LibraryScanMemory::Reading::Appended;
    memory.lastLogBytes = bytesRead;
    return outcome;
}

} // namespace

namespace LibraryScan {

std::optional<Outcome> run(const Inputs &inputs)
{
    if (inputs.folder.isEmpty())
        return std::nullopt;
    std::optional<LibraryScanMatch> match = LibraryScanMatch::list(inputs.folder);
    if (!match)
        return std::nullopt;
    return wholeScan(inputs, *match, nullptr);
}

std::optional<Outcome> run(const Inputs &inputs, LibraryScanMemory &memory)
{
    if (inputs.folder.isEmpty())
        return std::nullopt;
    std::optional<LibraryScanMatch> match = LibraryScanMatch::list(inputs.folder);
    if (!match)
        return std::nullopt;
    if (std::optional<Outcome> outcome = resumedScan(inputs, *match, memory))
        return outcome;
    return wholeScan(inputs, *match, &memory);
}

} // namespace LibraryScan
