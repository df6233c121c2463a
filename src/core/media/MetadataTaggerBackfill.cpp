#include "core/media/MetadataTagger.h"
#include "core/media/MetadataTaggerDetail.h"
#include "core/media/ProvenanceAddress.h"
#include "core/media/RewrittenFile.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/FreedMemory.h"
#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/LogColumns.h"
#include "core/tools/BinaryManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace {

const QSet<QString> &libraryExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                          QStringLiteral("mp3"), QStringLiteral("m4a")};
    return extensions;
}

// The engine's file names carry the video id in square brackets; ids of other lengths are
// someone else's brackets.
QString videoIdIn(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\[([a-zA-Z0-9_-]{11})\])"));
    return pattern.match(name).captured(1);
}

} // namespace

namespace MetadataTagger {

namespace detail {

QHash<QString, QString> loadHistory(const QString &logPath, const QSet<QString> *onlyIds)
{
    QHash<QString, QString> history;
    // A log whose header was deleted has the columns the log writes.
    LogColumns columns;
    // Line by line: the log is never held whole, as text or as rows.
    CSVLogger::detail::forEachLine(logPath, CSVLogger::detail::BadUtf8::Replace, [&](QByteArrayView bytes, qsizetype index) {
        if (index == 0) {
            columns = LogColumns::ofHeaderLine(bytes);
            return;
        }
        if (bytes.isEmpty() || !columns.namesVideoId())
            return;
        // The log's own row reader: a row that an older version wrote with a comma in its handle
        // is put back into its columns, so its address is not taken from the wrong field; the
        // columns are those the header names.
        const QStringList fields = CSVLogger::parseRow(QString::fromUtf8(bytes), columns).fields();
        const qsizetype fieldCount = fields.size();
        const LoggedRow row = columns.row(fields);
        if (!columns.held(CSVLogger::Column::VideoId, fieldCount))
            return;
        const QString &id = row.row.videoId;
        if (!id.isEmpty() && (!onlyIds || onlyIds->contains(id)))
            history.insert(id, row.row.url);
    });
    return history;
}

} // namespace detail

std::optional<int> tagIfNeeded(Library &library)
{
    Defaults &defaults = library.settings();
    if (defaults.metadataTaggingComplete())
        return std::nullopt;
    // Without a media processor nothing can be tagged: a later launch tries again.
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        return std::nullopt;

    // The folder is listed before the log is read: most launches find nothing to tag, and
    // only the addresses of the files found are kept from a log of any size.
    struct Candidate
    {
        QString name;
        QString id;
        QString ext;
    };
    QList<Candidate> candidates;
    QSet<QString> ids;
    const QDir dir(library.folder());
    const QStringList names = dir.exists() ? dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort) : QStringList();
    for (const QString &name : names) {
        const QString ext = QFileInfo(name).suffix().toLower();
        if (!libraryExtensions().contains(ext))
            continue;
        const QString id = videoIdIn(name);
        if (id.isEmpty())
            continue;
        candidates.append({name, id, ext});
        ids.insert(id);
    }
    // Marked before the scan: an interrupted scan is not repeated at every launch; files added
    // later are tagged by the download pipeline and adoption.
    defaults.setMetadataTaggingComplete(true);
    if (candidates.isEmpty())
        return 0;
    const auto history = detail::loadHistory(library.logPath(), &ids);
    FreedMemory::release();

    int count = 0;
    for (const Candidate &candidate : std::as_const(candidates)) {
        const QString url = ProvenanceAddress::clean(history.value(candidate.id));
        if (url.isEmpty())
            continue;
        const QString path = dir.filePath(candidate.name);
        if (detail::hasCrvtTag(path, ffmpeg))
            continue;
        if (detail::writeTag(path, url, candidate.ext, ffmpeg)) {
            RewrittenFile::recordChecksum(library.log(), path, candidate.id);
            ++count;
        }
    }
    if (count > 0)
        AppBus::shared().postMetadataTaggingComplete(count);
    return count;
}

} // namespace MetadataTagger
