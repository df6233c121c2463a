#include "core/records/CSVLogIO.h"

#include "core/base/AtomicFile.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace CSVLogger::detail {

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeAtomically(const QString &path, const QByteArray &bytes,
                     std::optional<QFileDevice::Permissions> permissions)
{
    return AtomicFile::write(path, bytes, permissions);
}

std::optional<QByteArray> findLoggedRow(const QByteArray &logBytes, const QString &key, const QString &filename)
{
    if (key.isEmpty())
        return std::nullopt;
    // A quote is stored doubled, so only the part before the first one is sure to appear as is.
    const QByteArray needle = key.left(key.indexOf(u'"')).toUtf8();
    if (!logBytes.contains(needle))
        return std::nullopt;
    // As appended (with the formula guard), or as a row edit wrote it (without).
    const QString guardedName = parseCSVLine(encodeGuardedQuoted(filename)).value(0).trimmed();
    const QString plainName = parseCSVLine(csvQuote(filename)).value(0).trimmed();
    // A last line cut short never counts; one that lacks only its line feed does.
    const qsizetype from = rowsStart(logBytes);
    const LogColumns columns = LogColumns::ofLog(logBytes);
    const QByteArray rows = logBytes.sliced(from, std::max(countedLength(logBytes) - from, qsizetype(0)));
    QList<QByteArray> lines = rows.split('\n');
    if (rows.isEmpty() || rows.endsWith('\n'))
        lines.removeLast(); // empty, after the final line feed
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (!line.contains(needle))
            continue;
        // Bytes that are not UTF-8 read as replacement characters, as every reader reads them.
        const LoggedRow row = parseRow(QString::fromUtf8(line).trimmed(), columns);
        if (rowVideoId(row) != key || !row.holds(columnIndex(Column::Filename)))
            continue;
        const QString name = row.row.filename.trimmed();
        if (name == guardedName || name == plainName)
            return line;
    }
    return std::nullopt;
}

bool isWholeRow(QByteArrayView line, const LogColumns &columns)
{
    if (line.isEmpty() || line == QByteArrayView(header.data(), header.size()))
        return true;
    if (line.count('"') % 2 != 0)
        return false; // cut inside a quoted field
    const LoggedRow row = parseRow(QString::fromUtf8(line), columns);
    if (row.fieldCount < columnCount)
        return false;
    // A later version's row goes on past the checksum with columns this version cannot judge, so
    // its checksum was not where it was cut.
    if (columns.laterVersion() && row.fieldCount > columnCount)
        return true;
    // A checksum cut short: hexadecimal digits, fewer than a SHA-256 has. Other texts in the
    // column (earlier versions', other programs') are taken as they stand.
    static const QRegularExpression cutHex(QStringLiteral("^[0-9A-Fa-f]{1,63}$"));
    return !cutHex.match(row.row.sha256.trimmed()).hasMatch();
}

} // namespace CSVLogger::detail

namespace CSVLogger {

bool isHeaderLine(QByteArrayView line)
{
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    line = line.trimmed();
    const qsizetype comma = line.indexOf(',');
    QByteArrayView first = (comma < 0 ? line : line.first(comma)).trimmed();
    if (first.size() >= 2 && first.startsWith('"') && first.endsWith('"'))
        first = first.sliced(1, first.size() - 2).trimmed();
    return first == QByteArrayView("download_date");
}

qsizetype rowsStart(QByteArrayView log)
{
    for (qsizetype start = 0; start < log.size();) {
        qsizetype end = log.indexOf('\n', start);
        const qsizetype next = end < 0 ? log.size() : end + 1;
        if (end < 0)
            end = log.size();
        const QByteArrayView line = log.sliced(start, end - start);
        if (!line.trimmed().isEmpty())
            return isHeaderLine(line) ? next : 0;
        start = next;
    }
    return 0;
}

qsizetype rowsStart(QStringView log)
{
    for (qsizetype start = 0; start < log.size();) {
        qsizetype end = log.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? log.size() : end + 1;
        if (end < 0)
            end = log.size();
        const QStringView line = log.sliced(start, end - start).trimmed();
        if (!line.isEmpty())
            return isHeaderLine(line.toUtf8()) ? next : 0;
        start = next;
    }
    return 0;
}

qsizetype countedLength(QStringView log)
{
    if (log.isEmpty() || log.endsWith(u'\n'))
        return log.size();
    const qsizetype start = log.lastIndexOf(u'\n') + 1;
    return lastLineCounts(log.sliced(start).toUtf8(), start == 0, LogColumns::ofLog(log.first(rowsStart(log)).toUtf8()))
        ? log.size()
        : start;
}

bool lastLineCounts(QByteArrayView line, bool firstLine, const LogColumns &columns)
{
    line = line.trimmed();
    return (firstLine && isHeaderLine(line)) || detail::isWholeRow(line, columns);
}

qsizetype countedLength(QByteArrayView log)
{
    if (log.isEmpty() || log.endsWith('\n'))
        return log.size();
    const qsizetype start = log.lastIndexOf('\n') + 1;
    return lastLineCounts(log.sliced(start), start == 0, LogColumns::ofLog(log)) ? log.size() : start;
}

} // namespace CSVLogger

namespace CSVLogger::detail {

QString tornRowsPath(const QString &logPath)
{
    return logPath + QStringLiteral(".torn");
}

namespace {

// Moves a last line that is not a whole row out of the log at `path`. False when it is there and
// could not be moved; the log is then unchanged.
bool setAsideTornRow(const QString &path, QFileDevice::Permissions mode)
{
    QFile file(path);
    // Nothing to look at (never created here: the append creates the log with its own mode), or
    // nothing to open: the append reports what it finds.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadWrite))
        return true;
    const qint64 size = file.size();
    qint64 start = size;
    QByteArray tail;
    char last = '\n';
    if (size == 0 || !file.seek(size - 1) || !file.getChar(&last) || last == '\n')
        return true;
    // Back to the last line feed, a block at a time.
    constexpr qint64 kBlock = 64 * 1024;
    while (start > 0) {
        const qint64 from = std::max<qint64>(0, start - kBlock);
        if (!file.seek(from))
            return false;
        const QByteArray block = file.read(start - from);
        if (block.size() != start - from)
            return false;
        tail.prepend(block);
        start = from;
        if (const qsizetype feed = tail.lastIndexOf('\n'); feed >= 0) {
            start += feed + 1;
            tail = tail.mid(feed + 1);
            break;
        }
    }
    if (lastLineCounts(tail, start == 0, LogColumns::ofFile(file)))
        return true; // complete but for its line feed, which the append adds
    if (LineAppend::append(tornRowsPath(path), tail + '\n', mode) != LineAppend::Outcome::Written)
        return false;
    return file.resize(start) && ::fsync(file.handle()) == 0;
}

} // namespace

AppendOutcome appendRows(const QString &path, const QByteArray &rows, QFileDevice::Permissions createMode,
                         const LogColumns &from)
{
    if (!setAsideTornRow(path, createMode))
        return AppendOutcome::Failed;
    const AppendOutcome outcome = LineAppend::append(path, rows, createMode, from.headerForCopies());
    // A log that an earlier version created readable by every user is narrowed to its mode.
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (outcome == AppendOutcome::Written && (QFile::permissions(path) & others & ~createMode))
        QFile::setPermissions(path, createMode);
    return outcome;
}

QString rowVideoId(const LoggedRow &row)
{
    return row.row.videoId.trimmed();
}

} // namespace CSVLogger::detail
