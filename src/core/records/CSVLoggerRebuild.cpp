// Restoring the rows the library log lost from the master log.
#include "CSVLogger.h"

#include "CSVLogIO.h"
#include "CSVLogScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <cstring>

namespace CSVLogger {

QString csvField(const QString &line, int index)
{
    const QStringList fields = parseRow(line);
    return index >= 0 && index < fields.size() ? fields.at(index).trimmed() : QString();
}

RebuildOutcome rebuildFromMaster(int *restored, bool countOnly)
{
    if (restored)
        *restored = 0;
    QMutexLocker guard(&lock());

    // The rows go back as they stand, so only their video ids need decoding; bytes that are not
    // UTF-8 are read as replacement characters there, as every reader of the log reads them.
    const auto master = detail::readBytes(masterLogPath());
    if (!master)
        return RebuildOutcome::NoMaster;

    const QString logPath = csvPath();
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return RebuildOutcome::Failed;

    // Compared as the log's reader sees the video_id column, so that an id that appears only in
    // a title or file name no longer counts as logged. A log that cannot be read is not rebuilt:
    // taking it for empty would append a second copy of every row.
    const qsizetype videoId = columnIndex(Column::VideoId);
    QSet<QString> known;
    detail::RowReader reader;
    QStringList fields;
    const auto idOf = [&](QByteArrayView trimmedLine) {
        reader.parse(trimmedLine, fields);
        return videoId < fields.size() ? fields.at(videoId).trimmed() : QString();
    };
    const bool readable = !QFileInfo::exists(logPath) || detail::forEachLine(logPath, detail::BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (index == 0 || line.isEmpty())
            return;
        if (const QString id = idOf(line); !id.isEmpty())
            known.insert(id);
    });
    if (!readable)
        return RebuildOutcome::Failed;

    QByteArray rows;
    int count = 0;
    const char *const data = master->constData();
    const qsizetype size = master->size();
    // The header line, whatever it holds, is not a row.
    const void *headerEnd = std::memchr(data, '\n', size_t(size));
    qsizetype from = headerEnd ? static_cast<const char *>(headerEnd) - data + 1 : size;
    while (from < size) {
        const void *found = std::memchr(data + from, '\n', size_t(size - from));
        const qsizetype end = found ? static_cast<const char *>(found) - data : size;
        const QByteArrayView line(data + from, end - from);
        from = end + 1;
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString id = idOf(QString::fromUtf8(trimmed).toUtf8());
        if (id.isEmpty() || known.contains(id))
            continue;
        known.insert(id);
        rows += line; // as it stands, a carriage return included
        rows += '\n';
        ++count;
    }
    if (count == 0)
        return RebuildOutcome::Rebuilt;
    if (countOnly) {
        if (restored)
            *restored = count;
        return RebuildOutcome::Rebuilt;
    }

    if (!QDir().mkpath(QFileInfo(logPath).absolutePath()))
        return RebuildOutcome::Failed;
    if (detail::appendRows(logPath, rows, detail::libraryLogMode) != detail::AppendOutcome::Written)
        return RebuildOutcome::Failed;
    if (restored)
        *restored = count;
    detail::noteLogChanged();
    return RebuildOutcome::Rebuilt;
}

} // namespace CSVLogger
