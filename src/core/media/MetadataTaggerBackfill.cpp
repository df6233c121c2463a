#include "media/MetadataTagger.h"
#include "media/MetadataTaggerDetail.h"
#include "media/ProvenanceAddress.h"

#include "base/AppBus.h"
#include "base/Defaults.h"
#include "records/CSVLogger.h"
#include "records/Library.h"
#include "tools/BinaryManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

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

QHash<QString, QHash<QString, QString>> loadHistory(const QString &logPath)
{
    QHash<QString, QHash<QString, QString>> history;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return history;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList columns = CSVLogger::parseCSVLine(lines.value(0));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // The log's own row reader: a row that an older version wrote with a comma in its handle
        // is put back into its columns, so its address is not taken from the wrong field.
        const QStringList fields = CSVLogger::parseRow(line);
        QHash<QString, QString> row;
        for (qsizetype c = 0; c < qMin(columns.size(), fields.size()); ++c)
            row.insert(columns.at(c), fields.at(c));
        const QString id = row.value(QStringLiteral("video_id"));
        if (!id.isEmpty())
            history.insert(id, row);
    }
    return history;
}

} // namespace detail

std::optional<int> tagIfNeeded()
{
    Defaults &defaults = Defaults::shared();
    if (defaults.metadataTaggingComplete())
        return std::nullopt;
    // Without a media processor nothing can be tagged: a later launch tries again.
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        return std::nullopt;

    const QString folder = Library::current().folder();
    const auto history = detail::loadHistory(CSVLogger::csvPath());
    // Marked before the scan: an interrupted scan is not repeated at every launch; files added
    // later are tagged by the download pipeline and adoption.
    defaults.setMetadataTaggingComplete(true);
    if (history.isEmpty())
        return 0;

    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int count = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString &name : names) {
        const QString ext = QFileInfo(name).suffix().toLower();
        if (!libraryExtensions().contains(ext))
            continue;
        const QString id = videoIdIn(name);
        if (id.isEmpty())
            continue;
        const QString url = ProvenanceAddress::clean(history.value(id).value(QStringLiteral("url")));
        if (url.isEmpty())
            continue;
        const QString path = dir.filePath(name);
        if (detail::hasCrvtTag(path, ffmpeg))
            continue;
        if (detail::writeTag(path, url, ext, ffmpeg))
            ++count;
    }
    if (count > 0)
        AppBus::shared().postMetadataTaggingComplete(count);
    return count;
}

} // namespace MetadataTagger
