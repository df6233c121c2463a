// Row edits of the download log: one field of one row, rewritten atomically in both logs.
#include "CSVLogger.h"

#include "CSVLogIO.h"
#include "CSVLoggerLabels.h"

#include <QHash>

#include <functional>
#include <optional>
#include <utility>

namespace CSVLogger {

namespace {

struct RowEdit
{
    QString videoId;  // matches the trimmed video id when non-empty
    QString filename; // matches the trimmed file name, also beside an id
    Column column;
    QString value;
};

// The history shows file names without the formula guard, so a name is matched with or
// without it.
bool sameFilename(const QString &stored, const QString &wanted)
{
    return stored == wanted || stored == formulaGuard(wanted);
}

bool matches(const QStringList &fields, const RowEdit &edit)
{
    // Copies of one video may be logged under several names: with both given, only the row of
    // this id that names this file is the one meant.
    if (!edit.videoId.isEmpty() && detail::rowVideoId(fields) != edit.videoId)
        return false;
    if (!edit.videoId.isEmpty() && edit.filename.isEmpty())
        return true;
    return sameFilename(fields.at(columnIndex(Column::Filename)).trimmed(), edit.filename);
}

// Changes the first matching data row of `text` (line 0 is the header); none when no row with
// enough fields matches. Every other line stays byte for byte.
std::optional<QString> applyEdit(const QString &text, const RowEdit &edit)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = parseRow(line);
        if (fields.size() <= columnIndex(edit.column) || !matches(fields, edit))
            continue;
        fields[columnIndex(edit.column)] = edit.value;
        lines[i] = formatEditedRow(fields);
        return lines.join(u'\n');
    }
    return std::nullopt;
}

// Rewrites the file at `path` with what `change` makes of its text, unless that is none; true when
// it was rewritten. Takes the file's lock between processes; the caller holds lock().
bool rewriteFile(const QString &path, const std::function<std::optional<QString>(const QString &)> &change,
                 std::optional<QFileDevice::Permissions> permissions)
{
    const detail::LogFileLock fileLock(path);
    if (!fileLock.acquired())
        return false;
    const auto text = detail::readUtf8(path);
    if (!text)
        return false;
    const auto changed = change(*text);
    return changed && detail::writeAtomically(path, changed->toUtf8(), permissions);
}

// Rewrites the file at `path` when one of its rows matches; true when it was rewritten.
bool editFile(const QString &path, const RowEdit &edit,
              std::optional<QFileDevice::Permissions> permissions)
{
    return rewriteFile(path, [&edit](const QString &text) { return applyEdit(text, edit); }, permissions);
}

// Sets the labels of `changes` in `text` in one pass; none when no change found its row. A change
// finds the row applyEdit would find, and a later change of the same row wins, so the text ends
// as one applyEdit per change, in order, would leave it. `found`, when given, says for each
// change whether its row was there.
std::optional<QString> applyLabels(const QString &text, const QList<LabelChange> &changes, QList<bool> *found)
{
    QStringList lines = text.split(u'\n');
    QHash<QString, qsizetype> byId;
    QHash<QString, qsizetype> byName;
    QHash<std::pair<QString, QString>, qsizetype> byIdAndName;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = parseRow(line);
        if (fields.size() <= columnIndex(Column::ProjectTag))
            continue;
        // The first row of each key is the one an edit finds.
        const QString id = detail::rowVideoId(fields);
        const QString name = fields.at(columnIndex(Column::Filename)).trimmed();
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
        QStringList fields = parseRow(lines.at(it.key()).trimmed());
        fields[columnIndex(Column::ProjectTag)] = it.value();
        lines[it.key()] = formatEditedRow(fields);
    }
    return lines.join(u'\n');
}

// Changes one field of one row in the library log and then, when that worked, in the master log.
bool editBothLogs(const RowEdit &edit)
{
    bool changed = false;
    {
        QMutexLocker guard(&lock());
        // The library log's lock stays held over the master log's edit, as in an append.
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired() && editFile(csvPath(), edit, detail::libraryLogMode);
        if (changed)
            editFile(masterLogPath(), edit, std::nullopt);
    }
    if (changed)
        detail::noteLogChanged();
    return changed;
}

} // namespace

bool updateChecksum(const QString &videoId, const QString &filename, const QString &sha256)
{
    return editBothLogs({videoId, filename, Column::Sha256, sha256});
}

bool updateLabel(const QString &videoId, const QString &filename, const QString &newLabel)
{
    return editBothLogs({videoId, filename, Column::ProjectTag, newLabel});
}

bool updateFilename(const QString &videoId, const QString &oldFilename, const QString &newFilename)
{
    const RowEdit edit{videoId, oldFilename, Column::Filename, newFilename};
    bool changed = false;
    {
        QMutexLocker guard(&lock());
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired() && editFile(csvPath(), edit, detail::libraryLogMode);
        editFile(masterLogPath(), edit, std::nullopt);
    }
    detail::noteLogChanged();
    return changed;
}

int updateLabels(const QList<LabelChange> &changes)
{
    if (changes.isEmpty())
        return 0;
    QList<bool> found;
    bool changed = false;
    {
        QMutexLocker guard(&lock());
        const detail::LogFileLock fileLock(csvPath());
        changed = fileLock.acquired()
            && rewriteFile(csvPath(), [&](const QString &text) { return applyLabels(text, changes, &found); },
                           detail::libraryLogMode);
        if (changed) {
            // The master log takes only the changes whose row the library log held.
            QList<LabelChange> held;
            for (qsizetype n = 0; n < changes.size(); ++n) {
                if (found.at(n))
                    held.append(changes.at(n));
            }
            rewriteFile(masterLogPath(), [&held](const QString &text) { return applyLabels(text, held, nullptr); },
                        std::nullopt);
        }
    }
    if (!changed)
        return 0;
    detail::noteLogChanged();
    return int(found.count(true));
}

} // namespace CSVLogger
