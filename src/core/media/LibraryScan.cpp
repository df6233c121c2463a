#include "core/media/LibraryScan.h"

#include "core/media/ImageMetadata.h"
#include "core/media/LibraryScanMatch.h"
#include "core/media/LibraryScanOrphans.h"
#include "core/media/MediaExtensions.h"
#include "core/media/MetadataDump.h"
#include "core/media/MetadataTagger.h"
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

std::optional<Outcome> run(const Inputs &inputs)
{
    if (inputs.folder.isEmpty())
        return std::nullopt;
    std::optional<LibraryScanMatch> match = LibraryScanMatch::list(inputs.folder);
    if (!match)
        return std::nullopt;
    const bool strictLocal = inputs.locationMode == QLatin1String("strictLocal");
    LibraryScanOrphans orphans(inputs.store ? inputs.store->cache().keys() : QStringList(),
                               inputs.dismissedOrphanKeys);
    Outcome outcome;
    LibraryIntegritySummary &summary = outcome.summary;

    // What the rows tell is taken as they stream by: a large log's rows are never held, only the
    // folder's names and the store's keys that they are matched against.
    const QString folderPrefix = inputs.folder + u'/';
    qint64 missing = 0;
    LoggedIndex::forEachRow(inputs.logPath, [&](const LoggedIndex::Fields &fields) {
        match->add(fields);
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
    QList<std::pair<QString, QByteArray>> byAddress; // path, address
    QSet<QByteArray> wantedAddresses;
    for (qsizetype file = 0; file < match->size(); ++file) {
        if (match->logged(file))
            continue;
        const QString name = match->name(file);
        if (inputs.store && inputs.store->lookup(match->videoId(file), name))
            continue;
        const QString path = inputs.folder + u'/' + name;
        if (shouldDeferFreshCorvantisFile(QFileInfo(path), inputs.now))
            continue;
        const QByteArray address =
            embeddedSourceURL(path, inputs.ffmpegPath, inputs.dumpTimeLimit).value_or(QString()).trimmed().toUtf8();
        if (!address.isEmpty())
            wantedAddresses.insert(address);
        byAddress.append({path, address});
    }
    QSet<QByteArray> loggedAddresses;
    if (!wantedAddresses.isEmpty()) {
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
    return outcome;
}

} // namespace LibraryScan
