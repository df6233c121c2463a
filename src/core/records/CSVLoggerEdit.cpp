// Row edits of the download log: one field of one row, rewritten atomically in both logs.
#include "CSVLogger.h"

#include "CSVLogIO.h"

#include <optional>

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

// Rewrites the file at `path` when one of its rows matches; true when it was rewritten. Takes the
// file's lock between processes; the caller holds lock().
bool editFile(const QString &path, const RowEdit &edit,
              std::optional<QFileDevice::Permissions> permissions)
{
    const detail::LogFileLock fileLock(path);
    if (!fileLock.acquired())
        return false;
    const auto text = detail::readUtf8(path);
    if (!text)
        return false;
    const auto changed = applyEdit(*text, edit);
    return changed && detail::writeAtomically(path, changed->toUtf8(), permissions);
}

} // namespace

bool updateLabel(const QString &videoId, const QString &filename, const QString &newLabel)
{
    const RowEdit edit{videoId, filename, Column::ProjectTag, newLabel};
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

} // namespace CSVLogger
