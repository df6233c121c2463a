// Restoring the rows the library log lost from the master log.
#include "CSVLogger.h"

#include "CSVLogIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

namespace CSVLogger {

QString csvField(const QString &line, int index)
{
    const QStringList fields = parseRow(line);
    return index >= 0 && index < fields.size() ? fields.at(index).trimmed() : QString();
}

RebuildOutcome rebuildFromMaster(int *restored)
{
    if (restored)
        *restored = 0;
    QMutexLocker guard(&lock());

    const auto master = detail::readUtf8(masterLogPath());
    if (!master)
        return RebuildOutcome::NoMaster;

    const QString logPath = csvPath();
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return RebuildOutcome::Failed;

    // Compared as the log's reader sees the video_id column, so that an id that appears only in
    // a title or file name no longer counts as logged.
    QSet<QString> known;
    if (const auto working = detail::readUtf8(logPath)) {
        const QStringList lines = working->split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString id = csvField(lines.at(i), columnIndex(Column::VideoId));
            if (!id.isEmpty())
                known.insert(id);
        }
    }

    QStringList rows;
    const QStringList lines = master->split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        const QString id = csvField(line, columnIndex(Column::VideoId));
        if (id.isEmpty() || known.contains(id))
            continue;
        known.insert(id);
        rows.append(line); // as it stands, a carriage return included
    }
    if (rows.isEmpty())
        return RebuildOutcome::Rebuilt;

    if (!QDir().mkpath(QFileInfo(logPath).absolutePath()))
        return RebuildOutcome::Failed;
    const QByteArray bytes = (rows.join(u'\n') + u'\n').toUtf8();
    if (detail::appendRows(logPath, bytes, detail::libraryLogMode) != detail::AppendOutcome::Written)
        return RebuildOutcome::Failed;
    if (restored)
        *restored = int(rows.size());
    detail::noteLogChanged();
    return RebuildOutcome::Rebuilt;
}

} // namespace CSVLogger
