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
    qsizetype idColumn = -1;
    qsizetype urlColumn = -1;
    const auto takeColumns = [&](const QStringList &columns) {
        // A column named twice keeps its later field.
        idColumn = columns.lastIndexOf(QStringLiteral("video_id"));
        urlColumn = columns.lastIndexOf(QStringLiteral("url"));
    };
    bool haveColumns = false;
    // Line by line: the log is never held whole, as text or as rows.
    CSVLogger::detail::forEachLine(logPath, CSVLogger::detail::BadUtf8::Replace, [&](QByteArrayView bytes, qsizetype index) {
        if (bytes.isEmpty())
            return;
        const QString line = QString::fromUtf8(bytes);
        if (!std::exchange(haveColumns, true)) {
            // A log whose header was deleted has the columns the log writes.
            takeColumns(CSVLogger::parseCSVLine(index == 0 ? line : QString(CSVLogger::header)));
            if (index == 0)
                return;
        }
        if (idColumn < 0)
            return;
        // The log's own row reader: a row that an older version wrote with a comma in its handle
        // is put back into its columns, so its address is not taken from the wrong field.
        const QStringList fields = CSVLogger::parseRow(line).fields();
        const QString id = fields.value(idColumn);
        if (!id.isEmpty() && (!onlyIds || onlyIds->contains(id)))
            history.insert(id, urlColumn < 0 ? QString() : fields.value(urlColumn));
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
