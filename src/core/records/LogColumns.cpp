/*
 * Works out from a log's header line which field of a row belongs to which column, then uses that
 * to build typed rows. The file, path and descriptor readers gather the first bytes and pass them
 * to ofLog, which hands the first line that is not blank to ofHeaderLine. Whatever yields no
 * header ends in the default columns, so callers get a usable object even for an unreadable file.
 */
#include "core/records/LogColumns.h"

#include <QByteArray>
#include <QChar>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// A name's index in this list is its column number; the list is split once, at the first call.
const QStringList &writtenNames()
{
    static const QStringList names = QString(CSVLogger::header).split(u',');
    return names;
}

} // namespace

LogColumns::LogColumns()
{
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i)
        m_at[size_t(i)] = i;
}

LogColumns::LogColumns(const QStringList &names)
{
    m_at.fill(-1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const qsizetype column = writtenNames().indexOf(names.at(i).trimmed());
        if (column >= 0)
            m_at[size_t(column)] = i; // a repeated name keeps its later position
    }
    // All ten must stand in place. Were the first name repeated as an eleventh, m_at[0] would be
    // 10 and not 0, so m_written turns false.
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i)
        m_written = m_written && m_at[size_t(i)] == i;
    // Blank names past the tenth (a trailing comma a spreadsheet added) name nothing new.
    for (qsizetype i = CSVLogger::columnCount; m_written && !m_later && i < names.size(); ++i)
        m_later = !names.at(i).trimmed().isEmpty();
}

LogColumns LogColumns::ofHeaderLine(QByteArrayView line)
{
    if (!CSVLogger::isHeaderLine(line))
        return {};
    // Cut off here, the byte order mark also stays out of m_laterHeader, and so out of the header
    // given to copies.
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    LogColumns columns(CSVLogger::parseCSVLine(QString::fromUtf8(line.trimmed())));
    // Copied, because `line` only views the caller's bytes.
    if (columns.m_later)
        columns.m_laterHeader = line.trimmed().toByteArray();
    return columns;
}

// The view may point into this object, so it must not outlive it. Columns built from names alone
// have no header line to give, even when m_later is set.
QByteArrayView LogColumns::headerForCopies() const
{
    if (m_later && !m_laterHeader.isEmpty())
        return m_laterHeader;
    return QByteArrayView(CSVLogger::header.data(), CSVLogger::header.size());
}

LogColumns LogColumns::ofLog(QByteArrayView start)
{
    for (qsizetype from = 0; from < start.size();) {
        qsizetype end = start.indexOf('\n', from);
        if (end < 0)
            end = start.size();
        const QByteArrayView line = start.sliced(from, end - from);
        if (!line.trimmed().isEmpty())
            return ofHeaderLine(line);
        from = end + 1;
    }
    return {};
}

LogColumns LogColumns::ofFile(const QFile &file)
{
    return ofDescriptor(file.handle());
}

LogColumns LogColumns::ofPath(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? ofFile(file) : LogColumns();
}

LogColumns LogColumns::ofDescriptor(int fd)
{
    if (fd < 0)
        return {};
    // Enough for the first line that is not blank, read at its own offset: a header fits in the
    // first block, which every part of a log read on several threads reads again.
    constexpr qsizetype kBlock = 4 * 1024;
    constexpr qsizetype kLimit = 4 * 1024 * 1024;
    QByteArray start;
    qsizetype firstText = -1;
    while (start.size() < kLimit) {
        const qsizetype held = start.size();
        start.resize(held + kBlock);
        ssize_t got = 0;
        do {
            got = ::pread(fd, start.data() + held, size_t(kBlock), off_t(held));
        } while (got < 0 && errno == EINTR);
        // Drops the unfilled part of the block: if the first read gives 1000 bytes, `start`
        // shrinks from 4096 to 1000 and the next read begins at offset 1000.
        start.resize(held + std::max<qsizetype>(got, 0));
        if (got <= 0)
            break;
        for (qsizetype i = held; firstText < 0 && i < start.size(); ++i) {
            if (!QChar::isSpace(uchar(start.at(i))))
                firstText = i;
        }
        // Line feeds before the first text end blank lines only, so the search starts at the text.
        if (firstText >= 0 && start.indexOf('\n', firstText) >= 0)
            break;
    }
    return ofLog(start);
}

LoggedRow LogColumns::row(QStringList fields) const
{
    if (m_written)
        return LoggedRow::fromFields(std::move(fields));
    LoggedRow out;
    out.fieldCount = fields.size();
    // Each field position belongs to at most one column, so no field is moved from twice.
    for (qsizetype i = 0; i < CSVLogger::columnCount; ++i) {
        const qsizetype at = m_at[size_t(i)];
        if (at >= 0 && at < fields.size())
            *out.column(i) = std::move(fields[at]);
    }
    return out;
}

// For a column at position 9, a line of 9 fields gives false and one of 10 gives true, even if
// that field is empty.
bool LogColumns::held(CSVLogger::Column column, qsizetype fieldCount) const
{
    const qsizetype at = m_at[size_t(CSVLogger::columnIndex(column))];
    return at >= 0 && at < fieldCount;
}

bool LogColumns::namesVideoId() const
{
    return m_at[size_t(CSVLogger::columnIndex(CSVLogger::Column::VideoId))] >= 0;
}
