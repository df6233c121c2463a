// The download log's locations, its lock and the append of one row.
#include "CSVLogger.h"

#include "base/Paths.h"
#include "CSVLogIO.h"
#include "Library.h"

#include <QDir>
#include <QFileInfo>

namespace CSVLogger {

namespace {

const QString kSupportAddress = QStringLiteral("https://corvantis.app/support");

QString readmeText()
{
    return QStringLiteral("Corvantis library data\n")
        + QString(22, u'=') + u'\n'
        + u'\n'
        + QStringLiteral("These files are managed by Corvantis. Do not delete or edit them manually.\n")
        + u'\n'
        + QStringLiteral("  Corvantis_downloads.csv  download history (append-only, never edit directly)\n")
        + QStringLiteral("  Corvantis_origins.json   original source metadata (NDJSON, append-only)\n")
        + QStringLiteral("  _conflicts/             archived cloud sync conflict copies (safe to delete)\n")
        + u'\n'
        + QStringLiteral("Moving this library? Use Settings in Corvantis, not the file manager.\n")
        + QStringLiteral("Rebuilding after data loss? Use Settings > Rebuild from Master Log.\n")
        + u'\n'
        + QStringLiteral("Support: ") + kSupportAddress;
}

// Whether the log already holds a row with this video id. Only lines that contain the id at all
// are parsed, so the check stays cheap on a large log.
bool alreadyLogged(const QString &logPath, const QString &key)
{
    if (key.isEmpty())
        return false;
    // A quote is stored doubled, so only the part before the first one is sure to appear as is.
    const QString needle = key.left(key.indexOf(u'"'));
    const auto bytes = detail::readBytes(logPath);
    if (!bytes || !bytes->contains(needle.toUtf8()))
        return false;
    const auto text = detail::decodeUtf8(*bytes);
    if (!text)
        return false;
    const QStringList lines = text->split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i == 0 && line.startsWith(QLatin1String("download_date")))
            continue;
        if (line.contains(needle) && detail::rowVideoId(parseRow(line.trimmed())) == key)
            return true;
    }
    return false;
}

void appendRow(const QString &libraryFolder, const QStringList &values)
{
    const QString logPath = Library::logPathIn(libraryFolder);
    const QString folder = QFileInfo(logPath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        ensureReadme(folder);
    }

    // The id as a reader will see it once it is stored.
    const QString key = parseCSVLine(encodeRaw(values.at(columnIndex(Column::VideoId)))).value(0).trimmed();
    if (alreadyLogged(logPath, key))
        return;

    const QByteArray line = (formatRow(values) + u'\n').toUtf8();
    // A short write still goes on to the master log, which is what a rebuild would need.
    if (detail::appendRows(logPath, line, detail::libraryLogMode) == detail::AppendOutcome::NotOpened)
        return;
    detail::appendRows(masterLogPath(), line, detail::masterLogMode);
    // The history shows the row as a reader will see it; a row logged into a library that is no
    // longer the current one is not part of the history shown.
    Library &library = Library::current();
    if (library.folder() == libraryFolder)
        library.noteRowAppended(parseRow(formatRow(values)));
}

} // namespace

QString csvPath()
{
    return Library::current().logPath();
}

QString masterLogPath()
{
    return Paths::appDataFolder() + u'/' + masterLogFileName;
}

QRecursiveMutex &lock()
{
    return Library::current().logLock();
}

void log(const QString &handle, const QString &displayName, const QString &title,
         const QString &url, const QString &uploadDate, const QString &videoId,
         const QString &filename, const QString &tag, const QString &sha256)
{
    logIn(Library::current().folder(), handle, displayName, title, url, uploadDate, videoId, filename,
          tag, sha256);
}

void logIn(const QString &libraryFolder, const QString &handle, const QString &displayName,
           const QString &title, const QString &url, const QString &uploadDate, const QString &videoId,
           const QString &filename, const QString &tag, const QString &sha256)
{
    {
        QMutexLocker guard(&lock());
        appendRow(libraryFolder, {detail::storedNow(), handle, displayName, title, url, uploadDate,
                                  videoId, filename, tag, sha256});
    }
    detail::noteLogChanged();
}

void ensureReadme(const QString &folder)
{
    const QString path = folder + u'/' + readmeFileName;
    if (QFileInfo::exists(path))
        return;
    detail::writeAtomically(path, readmeText().toUtf8());
}

} // namespace CSVLogger
