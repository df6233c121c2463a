#include "core/records/DownloadLog.h"

#include "core/base/ErrorLogger.h"
#include "core/base/ResidentMemory.h"
#include "core/records/CSVLogIO.h"
#include "core/records/CSVLogScan.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/LoggedFiles.h"
#include "core/records/MasterMend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace CSVLogger;

// The append of one row.

namespace {

bool masterFolderExists()
{
    return QFileInfo(QFileInfo(masterLogPath()).absolutePath()).isDir();
}

// Whether the master log (as `masterBytes`) holds the library log's row `line`: a row with the
// same video id naming the same file, or, for a row without an id, the same line. One search,
// for a single row: most of the log is passed over by a substring test.
bool masterHolds(const QByteArray &masterBytes, const QByteArray &line, const LogColumns &columns)
{
    const LoggedRow row = parseRow(QString::fromUtf8(line).trimmed(), columns);
    const QString key = detail::rowVideoId(row);
    if (key.isEmpty())
        return masterBytes.startsWith(line + '\n') || masterBytes.contains('\n' + line + '\n');
    // The name as stored: findLoggedRow also matches it unguarded, which is how both logs hold it.
    const QString filename = row.row.filename.trimmed();
    return detail::findLoggedRow(masterBytes, key, filename).has_value();
}

// Appends the library log's row `line` (without its line feed, as it stands; the log's header gave
// `columns`) to the master log unless it holds it. The caller holds lock(); returns 1 when it was
// added, 0 when it was there, or -1 when the master log lacked it and could not be written.
int mendMasterRow(const QByteArray &line, const LogColumns &columns)
{
    if (!masterFolderExists())
        return 0;
    const QString master = masterLogPath();
    const detail::LogFileLock fileLock(master);
    if (!fileLock.acquired())
        return -1;
    if (masterHolds(detail::readBytes(master).value_or(QByteArray()), line, columns))
        return 0;
    return detail::appendRows(master, line + '\n', detail::masterLogMode, columns) == detail::AppendOutcome::Written ? 1 : -1;
}

// Whether the library log may already record the file `filename` under `key`: answered from the
// library's record of logged files while that describes the log as it is now, else by searching
// the log. The caller holds lock() and the log's file lock.
std::optional<QByteArray> loggedRow(const QString &logPath, const std::shared_ptr<LoggedFiles> &logged,
                                    const QString &key, const QString &filename)
{
    if (key.isEmpty())
        return std::nullopt;
    if (logged && logged->stamp && logged->stamp == LoggedFiles::stampOf(logPath)) {
        // As appended (with the formula guard), or as a row edit wrote it (without).
        const QString guardedName = parseCSVLine(encodeGuardedQuoted(filename)).value(0).trimmed();
        const QString plainName = parseCSVLine(csvQuote(filename)).value(0).trimmed();
        if (!logged->mayHold(key, guardedName) && !logged->mayHold(key, plainName))
            return std::nullopt;
    }
    // Perhaps logged (or nothing to go by): the log itself decides.
    if (const auto bytes = detail::readBytes(logPath))
        return detail::findLoggedRow(*bytes, key, filename);
    return std::nullopt;
}

} // namespace

DownloadLog::DownloadLog(Library &library)
    : m_library(library)
{
}

QString DownloadLog::folder() const
{
    return m_library.folder();
}

QString DownloadLog::csvPath() const
{
    return m_library.logPath();
}

QString DownloadLog::masterLogPath() const
{
    return CSVLogger::masterLogPath();
}

void DownloadLog::noteChanged()
{
    m_library.noteLogChanged();
}

void DownloadLog::noteMasterFailure()
{
    m_masterBehind = true;
    if (!m_masterFailureReported.exchange(true))
        ErrorLogger::log(QStringLiteral("the master log could not be written; the library log keeps every row, "
                                         "and the master log gets the rows it lacks once it can be written"),
                         masterLogPath());
}

int DownloadLog::mendMasterFrom(const QString &logPath)
{
    const int added = MasterMend::mend(logPath, masterLogPath(), m_lock);
    if (added < 0)
        noteMasterFailure();
    else
        m_masterBehind = false;
    return std::max(added, 0);
}

DownloadLog::LogOutcome DownloadLog::appendRow(const QString &libraryFolder, const LoggedRow &entry)
{
    const QString logPath = Library::logPathIn(libraryFolder);
    const QString folder = QFileInfo(logPath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        ensureReadme(folder);
    }

    // Held over the duplicate check and both appends, so another copy's write cannot slip in
    // between them.
    const detail::LogFileLock fileLock(logPath);
    if (!fileLock.acquired())
        return LogOutcome::Failed;

    // A row logged into another folder (the library's before a switch) is not part of what it keeps.
    const bool current = m_library.folder() == libraryFolder;
    const std::shared_ptr<LoggedFiles> logged = current ? m_library.loggedFiles() : nullptr;
    const bool loggedWasCurrent = logged && logged->stamp && logged->stamp == LoggedFiles::stampOf(logPath);

    // The id as a reader will see it once it is stored.
    const QString key = parseCSVLine(encodeRaw(entry.row.videoId)).value(0).trimmed();
    if (const auto row = loggedRow(logPath, logged, key, entry.row.filename)) {
        if (m_masterBehind)
            mendMasterFrom(logPath);
        else if (mendMasterRow(*row, LogColumns::ofPath(logPath)) < 0)
            noteMasterFailure();
        return LogOutcome::AlreadyLogged;
    }

    const QString formatted = formatRow(entry);
    const QByteArray line = (formatted + u'\n').toUtf8();
    if (detail::appendRows(logPath, line, detail::libraryLogMode, LogColumns()) != detail::AppendOutcome::Written)
        return LogOutcome::Failed;
    const LoggedRow stored = parseRow(formatted);
    // Still under the file lock: the log is now what it was plus this row, and nothing else.
    if (loggedWasCurrent) {
        logged->add(detail::rowVideoId(stored), stored.row.filename.trimmed());
        logged->stamp = LoggedFiles::stampOf(logPath);
    }
    // The library log is the record; a master log that missed rows gets them all now, and one
    // that cannot take this row gets it with the next append that can (or at the next start).
    if (m_masterBehind) {
        mendMasterFrom(logPath);
    } else if (masterFolderExists()) {
        const detail::LogFileLock masterLock(masterLogPath());
        if (!masterLock.acquired()
            || detail::appendRows(masterLogPath(), line, detail::masterLogMode, LogColumns::ofPath(logPath))
                != detail::AppendOutcome::Written)
            noteMasterFailure();
    }
    // The history shows the row as a reader will see it.
    if (current)
        m_library.noteRowAppended(stored);
    return LogOutcome::Appended;
}

DownloadLog::LogOutcome DownloadLog::log(const LogRow &row)
{
    return logIn(m_library.folder(), row);
}

DownloadLog::LogOutcome DownloadLog::logIn(const QString &libraryFolder, const LogRow &row)
{
    LogOutcome outcome = LogOutcome::Failed;
    {
        QMutexLocker guard(&m_lock);
        outcome = appendRow(libraryFolder, {.downloadDate = detail::storedNow(), .row = row});
    }
    noteChanged();
    return outcome;
}

int DownloadLog::mendMasterLog()
{
    return mendMasterFrom(csvPath());
}

// Row edits of the download log: one field of one row, rewritten atomically in both logs.

namespace {

struct RowEdit
{
    QString videoId;  // matches the trimmed video id when non-empty
    QString filename; // matches the trimmed file name, also beside an id
    Column column;
    QString value;
};

using LabelChange = DownloadLog::LabelChange;

// The history shows file names without the formula guard, so a name is matched with or
// without it.
bool sameFilename(const QString &stored, const QString &wanted)
{
    return stored == wanted || stored == formulaGuard(wanted);
}

bool matches(const LoggedRow &row, const RowEdit &edit)
{
    // Copies of one video may be logged under several names: with both given, only the row of
    // this id that names this file is the one meant.
    if (!edit.videoId.isEmpty() && detail::rowVideoId(row) != edit.videoId)
        return false;
    if (!edit.videoId.isEmpty() && edit.filename.isEmpty())
        return true;
    return sameFilename(row.row.filename.trimmed(), edit.filename);
}

// A log's bytes split at its line feeds, so that joining them again gives the same bytes, and
// the lines among them that count as rows: [first, end).
struct LogLines
{
    QList<QByteArray> lines;
    qsizetype first = 0;
    qsizetype end = 0;
    // A later version's rows keep the fields it added: an edit writes them back as they were.
    LogColumns columns;

    explicit LogLines(const QByteArray &bytes)
        : lines(bytes.split('\n'))
        , columns(LogColumns::ofLog(bytes))
    {
        if (const qsizetype from = rowsStart(bytes); from > 0)
            first = bytes.first(from - 1).count('\n') + 1;
        end = countedLength(bytes) < bytes.size() ? lines.size() - 1 : lines.size();
    }
    // The row of line `i`; bytes that are not UTF-8 read as replacement characters, as every
    // reader reads them.
    LoggedRow row(qsizetype i) const { return parseRow(QString::fromUtf8(lines.at(i)).trimmed(), columns); }
    bool isBlank(qsizetype i) const { return lines.at(i).trimmed().isEmpty(); }
    QByteArray joined() const { return lines.join('\n'); }
};

// Changes the first matching row of `bytes`; none when no row with enough fields matches. The
// row is written anew; every other line stays byte for byte, whatever bytes it holds.
std::optional<QByteArray> applyEdit(const QByteArray &bytes, const RowEdit &edit)
{
    LogLines log(bytes);
    for (qsizetype i = log.first; i < log.end; ++i) {
        if (log.isBlank(i))
            continue;
        LoggedRow row = log.row(i);
        if (!row.holds(columnIndex(edit.column)) || !matches(row, edit))
            continue;
        *row.column(columnIndex(edit.column)) = edit.value;
        log.lines[i] = formatEditedRow(row).toUtf8();
        return log.joined();
    }
    return std::nullopt;
}

// Rewrites the file at `path` with what `change` makes of its bytes, unless that is none; true
// when it was rewritten. Takes the file's lock between processes; the caller holds lock().
bool rewriteFile(const QString &path, const std::function<std::optional<QByteArray>(const QByteArray &)> &change,
                 std::optional<QFileDevice::Permissions> permissions)
{
    const detail::LogFileLock fileLock(path);
    if (!fileLock.acquired())
        return false;
    const auto bytes = detail::readBytes(path);
    if (!bytes)
        return false;
    const auto changed = change(*bytes);
    return changed && detail::writeAtomically(path, *changed, permissions);
}

// Rewrites the file at `path` when one of its rows matches; true when it was rewritten.
bool editFile(const QString &path, const RowEdit &edit,
              std::optional<QFileDevice::Permissions> permissions)
{
    return rewriteFile(path, [&edit](const QByteArray &bytes) { return applyEdit(bytes, edit); }, permissions);
}

// Sets the labels of `changes` in `text` in one pass; none when no change found its row. A change
// finds the row applyEdit would find, and a later change of the same row wins, so the text ends
// as one applyEdit per change, in order, would leave it. `found`, when given, says for each
// change whether its row was there.
std::optional<QByteArray> applyLabels(const QByteArray &bytes, const QList<LabelChange> &changes, QList<bool> *found)
{
    LogLines log(bytes);
    QHash<QString, qsizetype> byId;
    QHash<QString, qsizetype> byName;
    QHash<std::pair<QString, QString>, qsizetype> byIdAndName;
    for (qsizetype i = log.first; i < log.end; ++i) {
        if (log.isBlank(i))
            continue;
        const LoggedRow row = log.row(i);
        if (!row.holds(columnIndex(Column::ProjectTag)))
            continue;
        // The first row of each key is the one an edit finds.
        const QString id = detail::rowVideoId(row);
        const QString name = row.row.filename.trimmed();
        if (!byId.contains(id))
            byId.insert(id, i);
        if (!byName.contains(name))
            byName.insert(name, i);
        if (!byIdAndName.contains({id, name}))
            byIdAndName.insert({id, name}, i);
    }
    // The first row of a name, as shown or as the log guards it.
    const auto firstOf = [](qsizetype plain, qsizetype guarded) {
        return plain < 0 ? guarded : guarded < 0 ? plain : qMin(plain, guarded);
    };
    QHash<qsizetype, QString> labels;
    if (found)
        found->fill(false, changes.size());
    for (qsizetype n = 0; n < changes.size(); ++n) {
        const LabelChange &change = changes.at(n);
        const QString guardedName = formulaGuard(change.filename);
        qsizetype row = -1;
        if (change.videoId.isEmpty())
            row = firstOf(byName.value(change.filename, -1), byName.value(guardedName, -1));
        else if (change.filename.isEmpty())
            row = byId.value(change.videoId, -1);
        else
            row = firstOf(byIdAndName.value({change.videoId, change.filename}, -1),
                          byIdAndName.value({change.videoId, guardedName}, -1));
        if (row < 0)
            continue;
        labels.insert(row, change.label);
        if (found)
            (*found)[n] = true;
    }
    if (labels.isEmpty())
        return std::nullopt;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        LoggedRow row = log.row(it.key());
        row.row.projectTag = it.value();
        log.lines[it.key()] = formatEditedRow(row).toUtf8();
    }
    return log.joined();
}

} // namespace

bool DownloadLog::editBothLogs(const QString &videoId, const QString &filename, Column column, const QString &value)
{
    const RowEdit edit{videoId, filename, column, value};
    bool changed = false;
    {
        QMutexLocker guard(&m_lock);
        // The library log's lock stays held over the master log's edit, as in an append.
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired() && editFile(csvPath(), edit, detail::libraryLogMode);
        if (changed)
            editFile(masterLogPath(), edit, detail::masterLogMode);
    }
    if (changed)
        noteChanged();
    return changed;
}

bool DownloadLog::updateChecksum(const QString &videoId, const QString &filename, const QString &sha256)
{
    return editBothLogs(videoId, filename, Column::Sha256, sha256);
}

bool DownloadLog::updateLabel(const QString &videoId, const QString &filename, const QString &newLabel)
{
    return editBothLogs(videoId, filename, Column::ProjectTag, newLabel);
}

bool DownloadLog::updateFilename(const QString &videoId, const QString &oldFilename, const QString &newFilename)
{
    const RowEdit edit{videoId, oldFilename, Column::Filename, newFilename};
    bool changed = false;
    {
        QMutexLocker guard(&m_lock);
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired() && editFile(csvPath(), edit, detail::libraryLogMode);
        editFile(masterLogPath(), edit, detail::masterLogMode);
    }
    noteChanged();
    return changed;
}

int DownloadLog::updateLabels(const QList<LabelChange> &changes)
{
    if (changes.isEmpty())
        return 0;
    QList<bool> found;
    bool changed = false;
    {
        QMutexLocker guard(&m_lock);
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired()
            && rewriteFile(csvPath(), [&](const QByteArray &bytes) { return applyLabels(bytes, changes, &found); },
                           detail::libraryLogMode);
        if (changed) {
            // The master log takes only the changes whose row the library log held.
            QList<LabelChange> held;
            for (qsizetype n = 0; n < changes.size(); ++n) {
                if (found.at(n))
                    held.append(changes.at(n));
            }
            rewriteFile(masterLogPath(), [&held](const QByteArray &bytes) { return applyLabels(bytes, held, nullptr); },
                        detail::masterLogMode);
        }
    }
    if (!changed)
        return 0;
    noteChanged();
    return int(found.count(true));
}


// Folding cloud-sync conflict copies of the download log back into it.


namespace {

bool isConflictCopy(const QString &name)
{
    return name.endsWith(QLatin1String(".csv")) && name.contains(QLatin1String("Corvantis_downloads"))
        && name != logFileName && name != masterLogFileName;
}

// The video ids of the log's rows; none when it cannot be read.
std::optional<QSet<QString>> knownVideoIds(const QString &logPath)
{
    QSet<QString> ids;
    if (!QFileInfo::exists(logPath))
        return ids;
    if (const auto bytes = detail::readBytes(logPath)) {
        const LogLines log(*bytes);
        for (qsizetype i = log.first; i < log.end; ++i) {
            if (const QString id = detail::rowVideoId(log.row(i)); !id.isEmpty())
                ids.insert(id);
        }
        return ids;
    }
    return std::nullopt;
}

// The rows of a copy whose video ids are new, as they stand (trimmed, byte for byte, not
// re-encoded); the ids they bring are added to `newIds`.
QList<QByteArray> newRows(const QByteArray &bytes, const QSet<QString> &known, QSet<QString> &newIds)
{
    QList<QByteArray> kept;
    const LogLines log(bytes);
    for (qsizetype i = log.first; i < log.end; ++i) {
        if (log.isBlank(i))
            continue;
        const QString id = detail::rowVideoId(log.row(i));
        if (id.isEmpty() || known.contains(id) || newIds.contains(id))
            continue;
        newIds.insert(id);
        kept.append(log.lines.at(i).trimmed());
    }
    return kept;
}

} // namespace

int DownloadLog::mergeConflictCopies(const QString &libraryFolder)
{
    QMutexLocker guard(&m_lock);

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
    const auto ids = knownVideoIds(logPath);
    if (!ids)
        return 0; // taking it for empty would bring back rows it already holds
    QSet<QString> known = *ids;
    int added = 0;
    for (const QString &name : copies) {
        const QString copyPath = dataFolder + u'/' + name;
        const auto copy = detail::readBytes(copyPath);
        if (!copy)
            continue; // left in place; a later merge meets it again

        QSet<QString> ids;
        const QList<QByteArray> rows = newRows(*copy, known, ids);
        if (!rows.isEmpty()) {
            const QByteArray bytes = rows.join('\n') + '\n';
            const auto outcome = detail::appendRows(logPath, bytes, detail::libraryLogMode, LogColumns::ofLog(*copy));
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
        noteChanged();
    return added;
}


// Readers of the download log. They take no lock: rewrites replace the file atomically.


namespace {

// The video ids of the rows kept so far, for keeping only the first row of each: a table of the
// rows' places in the kept list, open addressing. A set of the ids' texts would take a node and a
// reference of each; this takes four bytes a place, two to four places a row.
class FirstRowOfId
{
public:
    explicit FirstRowOfId(qsizetype expected) { clear(expected); }

    // The hash add takes an id by: any thread may work it out ahead.
    static size_t hashOf(QStringView id) { return qHash(id); }

    // Whether no row of `rows` has the id `id` (trimmed, not empty, `hash` of hashOf); when none
    // has, the row about to be appended as rows.size() is remembered under it.
    bool add(QStringView id, size_t hash, const QList<LoggedRow> &rows)
    {
        if (2 * (count_ + 1) > qsizetype(places_.size()))
            grow(rows);
        const size_t mask = places_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const qint32 place = places_[at];
            if (place < 0) {
                places_[at] = qint32(rows.size());
                ++count_;
                return true;
            }
            if (idOf(rows.at(place)) == id)
                return false;
        }
    }

    void clear(qsizetype expected)
    {
        size_t size = 16;
        while (qsizetype(size) < 2 * expected)
            size *= 2;
        places_.assign(size, -1);
        count_ = 0;
    }

private:
    static QStringView idOf(const LoggedRow &row) { return QStringView(row.row.videoId).trimmed(); }

    void grow(const QList<LoggedRow> &rows)
    {
        std::vector<qint32> old(places_.size() * 2, -1);
        old.swap(places_);
        const size_t mask = places_.size() - 1;
        for (const qint32 place : old) {
            if (place < 0)
                continue;
            size_t at = hashOf(idOf(rows.at(place))) & mask;
            while (places_[at] >= 0)
                at = (at + 1) & mask;
            places_[at] = place;
        }
    }

    std::vector<qint32> places_;
    qsizetype count_ = 0;
};

} // namespace

QList<LoggedRow> DownloadLog::readEntries() const
{
    const QString path = csvPath();
    // Room for every line, reserved once: a list that grows moves every row it holds.
    const qsizetype lines = detail::countLines(path);
    QList<LoggedRow> kept;
    kept.reserve(lines);
    ResidentMemory::populate(kept.data(), kept.capacity() * qsizetype(sizeof(LoggedRow)));
    FirstRowOfId firstOfId(lines);
    const auto startOver = [&] {
        kept.clear();
        firstOfId.clear(lines);
    };
    // Each part's ids, trimmed and hashed on the thread that read the part, so that the fold here,
    // which every row waits for, only looks them up. The id as detail::rowVideoId gives it.
    struct RowId
    {
        QStringView id; // over the row's own text, which moving the row leaves in place
        size_t hash = 0;
        bool held = false; // the row reaches the video id's column
    };
    std::vector<std::vector<RowId>> ids(static_cast<size_t>(detail::loggedPartSlots()));
    const auto prepare = [&ids](qsizetype slot, detail::LoggedRowsOfPart &part, const LogColumns &) {
        std::vector<RowId> &of = ids[size_t(slot)];
        of.clear();
        of.reserve(part.rows.size());
        for (const auto &[row, index] : part.rows) {
            if (row.fieldCount <= columnIndex(Column::VideoId)) {
                of.push_back({});
                continue;
            }
            const QStringView id = QStringView(row.row.videoId).trimmed();
            of.push_back({id, id.isEmpty() ? 0 : FirstRowOfId::hashOf(id), true});
        }
    };
    const auto take = [&](qsizetype slot, detail::LoggedRowsOfPart &part, qsizetype, const LogColumns &) {
        const std::vector<RowId> &of = ids[size_t(slot)];
        for (size_t i = 0; i < part.rows.size(); ++i) {
            const RowId &row = of[i];
            if (!row.held)
                continue;
            if (!row.id.isEmpty() && !firstOfId.add(row.id, row.hash, kept))
                continue; // a later row of an id already kept
            kept.append(std::move(part.rows[i].first));
        }
    };
    const bool read = detail::forEachLoggedPart(path, startOver, prepare, take);
    return read ? kept : QList<LoggedRow>();
}

QStringList DownloadLog::existingTags() const
{
    QSet<QString> tags;
    const auto startOver = [&tags] { tags.clear(); };
    const bool read = detail::forEachLoggedRow(csvPath(), startOver, [&tags](LoggedRow &&row, qsizetype, const LogColumns &) {
        if (!row.holds(columnIndex(Column::ProjectTag)))
            return;
        const QString tag = HistoryEntries::labelOf(row.row.projectTag);
        if (!tag.isEmpty())
            tags.insert(tag);
    });
    if (!read)
        return {};
    QStringList sorted(tags.begin(), tags.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool DownloadLog::logNamesFile(const QString &libraryFolder, const QString &filename)
{
    return videoIdOfFile(libraryFolder, filename).has_value();
}

std::optional<QString> DownloadLog::videoIdOfFile(const QString &libraryFolder, const QString &filename)
{
    std::optional<QString> id;
    detail::RowReader reader;
    QStringList fields;
    detail::forEachLine(Library::logPathIn(libraryFolder), detail::BadUtf8::Replace,
                        [&](QByteArrayView line, qsizetype index) {
                            if (index == 0)
                                reader.takeHeader(line);
                            if (id || index == 0 || line.isEmpty())
                                return;
                            reader.parse(line, fields);
                            if (fields.size() > columnIndex(Column::Filename)
                                && unguardFilename(fields.at(columnIndex(Column::Filename)).trimmed()) == filename)
                                id = fields.at(columnIndex(Column::VideoId)).trimmed();
                        });
    return id;
}

bool DownloadLog::exportCSV(const QString &destination) const
{
    // The log keeps ids, dates and checksums as they came: the export, made for a spreadsheet,
    // guards every cell, as the log guards the page's own texts.
    QByteArray out;
    detail::RowReader reader;
    QStringList fields;
    QStringList cells;
    const bool read = detail::forEachLine(csvPath(), detail::BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (line.isEmpty())
            return;
        if (index == 0) {
            reader.takeHeader(line);
            out += line.toByteArray() + '\n';
            return;
        }
        reader.parse(line, fields);
        cells.clear();
        for (const QString &field : std::as_const(fields))
            cells.append(encodeGuarded(field));
        out += cells.join(u',').toUtf8() + '\n';
    });
    return read && detail::writeAtomically(destination, out);
}


// Restoring the rows the library log lost from the master log.


DownloadLog::RebuildOutcome DownloadLog::rebuildFromMaster(int *restored, bool countOnly)
{
    if (restored)
        *restored = 0;
    QMutexLocker guard(&m_lock);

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
        if (index == 0)
            reader.takeHeader(line);
        if (index == 0 || line.isEmpty())
            return;
        if (const QString id = idOf(line); !id.isEmpty())
            known.insert(id);
    });
    if (!readable)
        return RebuildOutcome::Failed;

    reader.useColumns(LogColumns::ofLog(*master));
    QByteArray rows;
    int count = 0;
    const char *const data = master->constData();
    // Past the header, and short of a last row cut short, which never counts.
    const qsizetype size = countedLength(*master);
    qsizetype from = rowsStart(*master);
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
    if (detail::appendRows(logPath, rows, detail::libraryLogMode, LogColumns::ofLog(*master)) != detail::AppendOutcome::Written)
        return RebuildOutcome::Failed;
    if (restored)
        *restored = count;
    noteChanged();
    return RebuildOutcome::Rebuilt;
}

