#include "media/LibraryScan.h"

#include "media/ImageMetadata.h"
#include "media/MediaExtensions.h"
#include "media/MetadataDump.h"
#include "media/MetadataTagger.h"
#include "records/OriginalSourceStore.h"

#include <QFile>
#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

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

// The key a name is matched under: its lower case, as UTF-8. The log's names are nearly all
// ASCII and are lowered in place of being decoded; `buffer` holds a key that differs from them.
QByteArrayView lowerKey(QByteArrayView utf8, std::string &buffer)
{
    bool ascii = true;
    bool upper = false;
    for (const char c : utf8) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!ascii) {
        const QByteArray lowered = QString::fromUtf8(utf8).toLower().toUtf8();
        buffer.assign(lowered.constData(), size_t(lowered.size()));
    } else if (upper) {
        buffer.assign(utf8.data(), size_t(utf8.size()));
        for (char &c : buffer) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    } else {
        return utf8;
    }
    return QByteArrayView(buffer.data(), qsizetype(buffer.size()));
}

// Without a copy; only for looking up.
QByteArray lookupKey(QByteArrayView bytes)
{
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}

// The folder's media files and what the log says of them, found in one pass over the log: which
// of their names it logs, and which of their video ids (as LoggedIndex::holdsVideoId would
// answer). Only the folder's names and ids are held, not the log's rows, which outnumber them.
class FolderLogMatch
{
public:
    struct File
    {
        QString name;
        std::optional<QString> videoId;
        QByteArray nameKey; // lower case, UTF-8
        QByteArray idKey;
    };

    explicit FolderLogMatch(const QStringList &names)
    {
        m_files.reserve(names.size());
        m_names.reserve(names.size());
        for (const QString &name : names) {
            File file{name, LibraryScan::videoId(name), name.toLower().toUtf8(), {}};
            m_names.insert(file.nameKey, false);
            if (file.videoId) {
                file.idKey = file.videoId->toUtf8();
                m_ids.insert(file.idKey, {});
                m_shortIds = m_shortIds || (file.videoId->size() >= kShortestPrefix && file.videoId->size() <= kLongestPrefix);
            }
            m_files.append(std::move(file));
        }
    }

    const QList<File> &files() const { return m_files; }

    // Marks what `fields` log; `rows`, when given, receives the row.
    void add(const LoggedIndex::Fields &fields, QList<LoggedIndex::Row> *rows)
    {
        for (const QByteArrayView name : fields.filenames) {
            const auto it = m_names.find(lookupKey(lowerKey(name, m_buffer)));
            if (it != m_names.end())
                *it = true;
        }
        for (const QByteArrayView id : fields.videoIds) {
            if (const auto it = m_ids.find(lookupKey(id)); it != m_ids.end())
                it->exact = true;
            if (!m_shortIds)
                continue;
            // File names carry shortened forms of long ids: a short id counts when it begins
            // exactly one logged id.
            for (qsizetype length = kShortestPrefix; length <= std::min(kLongestPrefix, id.size()); ++length) {
                const auto it = m_ids.find(lookupKey(id.first(length)));
                if (it == m_ids.end())
                    continue;
                if (it->firstBeginning.isNull())
                    it->firstBeginning = id.toByteArray();
                else if (it->firstBeginning != id)
                    it->several = true;
            }
        }
        if (rows) {
            LoggedIndex::Row row;
            if (!fields.filenames.isEmpty())
                row.filename = QString::fromUtf8(fields.filenames.first());
            if (!fields.videoIds.isEmpty())
                row.videoId = QString::fromUtf8(fields.videoIds.first());
            rows->append(row);
        }
    }

    // Whether the log accounts for the file by its name or its video id.
    bool logged(const File &file) const
    {
        if (m_names.value(file.nameKey))
            return true;
        if (!file.videoId)
            return false;
        const IdState state = m_ids.value(file.idKey);
        return state.exact
            || (file.videoId->size() >= kShortestPrefix && file.videoId->size() <= kLongestPrefix
                && !state.firstBeginning.isNull() && !state.several);
    }

private:
    static constexpr qsizetype kShortestPrefix = 8;
    static constexpr qsizetype kLongestPrefix = 10;

    struct IdState
    {
        bool exact = false;
        QByteArray firstBeginning; // the first logged id it begins
        bool several = false;      // it begins another one too
    };

    QList<File> m_files;
    QHash<QByteArray, bool> m_names; // lower case, UTF-8
    QHash<QByteArray, IdState> m_ids;
    bool m_shortIds = false;
    std::string m_buffer;
};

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
    // A scan asks this of every file in the folder; a hand-written search spares each name the
    // expression's matching machinery.
    const auto isIdChar = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    };
    constexpr qsizetype shortest = 6;
    constexpr qsizetype longest = 64;
    for (qsizetype open = filename.indexOf(u'['); open >= 0; open = filename.indexOf(u'[', open + 1)) {
        qsizetype end = open + 1;
        while (end < filename.size() && isIdChar(filename.at(end)))
            ++end;
        const qsizetype length = end - open - 1;
        if (length >= shortest && length <= longest && end < filename.size() && filename.at(end) == u']')
            return filename.mid(open + 1, length);
    }
    return std::nullopt;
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
    QStringList media;
    for (const QString &name : *names) {
        if (mediaExtensions().contains(MediaExtensions::lowerExtension(name)))
            media.append(name);
    }
    const bool strictLocal = inputs.locationMode == QLatin1String("strictLocal");
    const QStringList storeKeys = inputs.store ? inputs.store->cache().keys() : QStringList();
    // Only the missing-file count and the orphans need the log's rows one by one.
    const bool rowsNeeded = strictLocal || !storeKeys.isEmpty();

    Outcome outcome;
    QList<LoggedIndex::Row> rows;
    LoggedIndex::withUtf8(inputs.logPath, [&](QByteArrayView log) {
        FolderLogMatch match(media);
        LoggedIndex::forEachRow(log, [&](const LoggedIndex::Fields &fields) { match.add(fields, rowsNeeded ? &rows : nullptr); });

        // Files that no cheaper rule settles are judged by the address they carry, all of them
        // against the log in one more pass.
        enum class Verdict { Accounted, Candidate, Deferred, ByAddress };
        QList<Verdict> verdicts;
        QList<QByteArray> addresses;
        QSet<QByteArray> wantedAddresses;
        for (const FolderLogMatch::File &file : match.files()) {
            Verdict verdict = Verdict::Accounted;
            QByteArray address;
            if (!match.logged(file) && !(inputs.store && inputs.store->lookup(file.videoId, file.name))) {
                const QString path = inputs.folder + u'/' + file.name;
                if (shouldDeferFreshCorvantisFile(QFileInfo(path), inputs.now)) {
                    verdict = Verdict::Deferred;
                } else {
                    address = embeddedSourceURL(path, inputs.ffmpegPath, inputs.dumpTimeLimit).value_or(QString()).trimmed().toUtf8();
                    verdict = address.isEmpty() ? Verdict::Candidate : Verdict::ByAddress;
                    if (!address.isEmpty())
                        wantedAddresses.insert(address);
                }
            }
            verdicts.append(verdict);
            addresses.append(address);
        }
        QSet<QByteArray> loggedAddresses;
        if (!wantedAddresses.isEmpty()) {
            LoggedIndex::forEachRow(log, [&](const LoggedIndex::Fields &fields) {
                for (const QByteArrayView url : fields.urls) {
                    if (wantedAddresses.contains(lookupKey(url)))
                        loggedAddresses.insert(url.toByteArray());
                }
            });
        }
        for (qsizetype i = 0; i < verdicts.size(); ++i) {
            const Verdict verdict = verdicts.at(i);
            if (verdict == Verdict::Candidate || (verdict == Verdict::ByAddress && !loggedAddresses.contains(addresses.at(i))))
                outcome.candidates.append(inputs.folder + u'/' + match.files().at(i).name);
        }
    });

    LibraryIntegritySummary &summary = outcome.summary;
    summary.csvMissingFiles = outcome.candidates.size();
    if (strictLocal)
        summary.missingLoggedFiles = missingLoggedFiles(inputs.folder, rows);
    summary.orphanedKeys = orphanedKeys(storeKeys, rows, inputs.dismissedOrphanKeys);
    summary.orphanedMetadata = summary.orphanedKeys.size();
    return outcome;
}

} // namespace LibraryScan
