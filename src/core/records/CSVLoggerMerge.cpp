// Folding cloud-sync conflict copies of the download log back into it.
#include "CSVLogger.h"

#include "CSVLogIO.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace CSVLogger {

namespace {

bool isConflictCopy(const QString &name)
{
    return name.endsWith(QLatin1String(".csv")) && name.contains(QLatin1String("Corvantis_downloads"))
        && name != logFileName && name != masterLogFileName;
}

QSet<QString> knownVideoIds(const QString &logPath)
{
    QSet<QString> ids;
    const auto text = detail::readUtf8(logPath);
    if (!text)
        return ids;
    const QStringList lines = text->split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString id = detail::rowVideoId(parseRow(lines.at(i).trimmed()));
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// The lines of a copy whose video ids are new, as they stand (trimmed, not re-encoded); the ids
// they bring are added to `newIds`.
QStringList newRows(const QString &text, const QSet<QString> &known, QSet<QString> &newIds)
{
    QStringList kept;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QString id = detail::rowVideoId(parseRow(line));
        if (id.isEmpty() || known.contains(id) || newIds.contains(id))
            continue;
        newIds.insert(id);
        kept.append(line);
    }
    return kept;
}

} // namespace

int mergeConflictCopies(const QString &libraryFolder)
{
    QMutexLocker guard(&lock());

    const QString dataFolder = libraryFolder + QStringLiteral("/_library");
    const QDir dir(dataFolder);
    if (!dir.exists())
        return 0;
    QStringList copies;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (isConflictCopy(name))
            copies.append(name);
    }
    if (copies.isEmpty())
        return 0;

    const QString logPath = dataFolder + u'/' + logFileName;
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return 0;
    const QString archive = dataFolder + u'/' + conflictsFolderName;
    QSet<QString> known = knownVideoIds(logPath);
    int added = 0;
    for (const QString &name : copies) {
        const QString copyPath = dataFolder + u'/' + name;
        const auto text = detail::readUtf8(copyPath);
        if (!text)
            continue; // left in place; a later merge meets it again

        QSet<QString> ids;
        const QStringList rows = newRows(*text, known, ids);
        if (!rows.isEmpty()) {
            const QByteArray bytes = (rows.join(u'\n') + u'\n').toUtf8();
            const auto outcome = detail::appendRows(logPath, bytes, detail::libraryLogMode);
            if (outcome != detail::AppendOutcome::NotOpened)
                QFile::setPermissions(logPath, detail::libraryLogMode);
            // A copy whose rows did not reach the log (the append is cut back whole) stays, so
            // that nothing is lost; a later merge meets it again.
            if (outcome != detail::AppendOutcome::Written)
                continue;
            known.unite(ids);
            added += static_cast<int>(rows.size());
        }

        QDir().mkpath(archive);
        // rename() never replaces an archived copy of the same name; the copy then stays, and
        // since all its rows are known by now a later merge only tries the move again.
        QFile::rename(copyPath, archive + u'/' + name);
    }
    if (added > 0)
        detail::noteLogChanged();
    return added;
}

} // namespace CSVLogger
