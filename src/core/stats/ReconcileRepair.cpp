/*
 * Repairs an issue by giving its file a log row and then writing the row's URL into the file.
 * prepare() checks the file and gathers what the issue, the original-source store and the file
 * itself know, rowFor() picks the row's values from these, appendUnlessLogged() logs it and tag()
 * writes the URL; repairIssue() runs them in that order. renameLoggedFile() stands apart and
 * changes the file name in an existing row. Both log steps hold the log's lock from reading the
 * rows to changing them.
 */
#include "core/stats/ReconcileRepair.h"

#include "core/base/ListedName.h"

#include "core/media/LibraryScan.h"
#include "core/media/MetadataTagger.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/LogColumns.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>

namespace ReconcileRepair {

namespace {

// Takes pointers so the optionals are not copied into the list; the result is empty when none
// holds text.
QString firstNonEmpty(std::initializer_list<const std::optional<QString> *> values)
{
    for (const auto *value : values) {
        if (value->has_value() && !(*value)->isEmpty())
            return **value;
    }
    return {};
}

// The library log's data rows, split; nothing when it cannot be read.
std::optional<QList<LoggedRow>> readRows(const QString &path)
{
    QFile file(path);
    // A log that does not exist yet counts as one without rows, so a first row can still be added;
    // one that exists but cannot be opened gives nothing, and the callers stop.
    if (!file.exists())
        return QList<LoggedRow>{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<LoggedRow> rows;
    const LogColumns columns = LogColumns::ofHeaderLine(lines.value(0).toUtf8());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            rows.append(CSVLogger::parseRow(line, columns));
    }
    return rows;
}

// Trimmed and unguarded, so that it compares equal to a plain file name.
QString loggedFilename(const LoggedRow &logged)
{
    return CSVLogger::unguardFilename(logged.row.filename.trimmed());
}

} // namespace

std::optional<QString> filenameVideoId(const QString &filename)
{
    return LibraryScan::videoId(filename);
}

QString reconstructedVideoId()
{
    // The first twelve characters are eight hex digits, a hyphen and three more digits, as in
    // "recon_1A2B3C4D-5E6". They are random, so two calls for one file give different ids.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("recon_") + uuid.left(12);
}

Row rowFor(const ReconcileIssue &issue, const std::optional<OriginalSource> &record,
           const std::optional<QString> &embeddedURL)
{
    Row row;
    row.filename = issue.filename;
    if (embeddedURL)
        row.url = *embeddedURL;
    else if (record && record->obtainedURL)
        row.url = *record->obtainedURL; // present but empty still wins
    else
        row.url = issue.sourceURL;
    row.videoId = filenameVideoId(issue.filename).value_or(reconstructedVideoId());
    if (record && !record->title.isEmpty()) {
        row.title = record->title;
    } else {
        const qsizetype dot = issue.filename.lastIndexOf(QLatin1Char('.'));
        // "clip.final.mp4" becomes "clip.final"; a name whose only full stop comes first, such as
        // ".mp4", is kept whole.
        row.title = dot > 0 ? issue.filename.left(dot) : issue.filename;
    }
    row.handle = record ? firstNonEmpty({&record->creator, &record->provider, &record->agency}) : QString();
    if (row.handle.isEmpty())
        row.handle = QStringLiteral("unknown");
    return row;
}

LogStep appendUnlessLogged(Library &library, const Row &row)
{
    // Held across the read and the append, so no other holder of this lock can log the same file
    // in between.
    QMutexLocker guard(&library.log().lock());
    const auto rows = readRows(library.logPath());
    if (!rows)
        return LogStep::NotWritten;
    for (const LoggedRow &logged : *rows) {
        // Matches on the file name and not on the video id, which may be newly made up for this
        // row.
        if (loggedFilename(logged) == row.filename)
            return LogStep::AlreadyThere;
    }
    const LogRow newRow{.handle = row.handle,
                        .displayName = row.handle,
                        .title = row.title,
                        .url = row.url,
                        .videoId = row.videoId,
                        .filename = row.filename};
    switch (library.log().logIn(library.folder(), newRow)) {
    case CSVLogger::LogOutcome::Appended:
        return LogStep::Appended;
    case CSVLogger::LogOutcome::AlreadyLogged:
        return LogStep::AlreadyThere;
    case CSVLogger::LogOutcome::Failed:
        break;
    }
    return LogStep::NotWritten;
}

LogStep renameLoggedFile(Library &library, const QString &videoId, const QString &oldFilename,
                         const QString &newFilename)
{
    QMutexLocker guard(&library.log().lock());
    const auto rows = readRows(library.logPath());
    if (!rows)
        return LogStep::NotWritten;
    const LoggedRow *match = nullptr;
    for (const LoggedRow &logged : *rows) {
        // A video id, when given, decides alone; the old file name is compared only without one.
        // The first matching row in the log is taken.
        const bool same = videoId.isEmpty() ? loggedFilename(logged) == oldFilename
                                            : logged.row.videoId.trimmed() == videoId;
        if (same) {
            match = &logged;
            break;
        }
    }
    if (!match) {
        // Still asks the master log and the watcher, as an edit does.
        library.log().updateFilename(videoId, oldFilename, newFilename);
        return LogStep::NoSuchRow;
    }
    // The row already has the new name, so the result of the update does not change the answer.
    if (loggedFilename(*match) == newFilename) {
        library.log().updateFilename(videoId, oldFilename, newFilename);
        return LogStep::AlreadyThere;
    }
    // Appended here means that the row was rewritten, not that one was added.
    return library.log().updateFilename(videoId, oldFilename, newFilename) ? LogStep::Appended : LogStep::NotWritten;
}

std::optional<Row> prepare(Library &library, const ReconcileIssue &issue)
{
    // Tested before the name is joined to the folder, so a refused name is never looked up on
    // disk.
    if (!ListedName::isSingleComponent(issue.filename))
        return std::nullopt;
    const QString path = QDir(library.folder()).filePath(issue.filename);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    const auto record = library.originalSources().lookupFilename(issue.filename);
    std::optional<QString> embedded;
    auto reading = MetadataTagger::readEmbeddedSourceURL(path);
    // Blocks the calling thread until the file has been read.
    reading.waitForFinished();
    // A future can finish without a result, for instance when cancelled, and result() must not be
    // called then.
    if (reading.isValid() && reading.resultCount() > 0) {
        if (const auto found = reading.result())
            embedded = found->url;
    }
    return rowFor(issue, record, embedded);
}

void tag(Library &library, const Row &row)
{
    if (row.url.isEmpty())
        return;
    auto tagging = MetadataTagger::tagFile(QDir(library.folder()).filePath(row.filename), row.url);
    // Waits for the write to end, so the file is no longer being changed by it when the caller
    // goes on.
    tagging.waitForFinished();
}

Outcome repairIssue(Library &library, const ReconcileIssue &issue)
{
    const auto row = prepare(library, issue);
    if (!row)
        return Outcome::NoFile;
    // The log comes first: when the row cannot be written, the file is left untagged. Repaired
    // speaks for the log step, as tag() reports nothing back.
    if (!written(appendUnlessLogged(library, *row)))
        return Outcome::NotWritten;
    tag(library, *row);
    return Outcome::Repaired;
}

} // namespace ReconcileRepair
