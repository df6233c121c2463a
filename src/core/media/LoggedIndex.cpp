#include "media/LoggedIndex.h"

#include "records/CSVLogger.h"

#include <QFile>

#include <algorithm>

namespace {

bool isTrimmed(QChar c)
{
    return c == u'"' || c.isSpace();
}

// Quotes and blanks around a value are leftovers of rows that older versions quoted by hand.
QString trimQuotesAndBlanks(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimmed(value.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(value.at(end - 1)))
        --end;
    return begin == 0 && end == value.size() ? value : value.mid(begin, end - begin);
}

// The log writer puts an apostrophe before a file name a spreadsheet would take for a formula.
QString withoutFormulaGuard(const QString &name)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (name.size() >= 2 && name.at(0) == u'\'' && formulaStarts.contains(name.at(1)))
        return name.mid(1);
    return name;
}

// The values of a column and, in a row longer than ten fields, of the same column counted from
// the row's end; trimmed, empty ones dropped.
QStringList candidates(const QStringList &fields, int column, int fromEnd)
{
    const qsizetype n = fields.size();
    QStringList found;
    auto take = [&](qsizetype index) {
        if (index < 0 || index >= n)
            return;
        const QString value = trimQuotesAndBlanks(fields.at(index));
        if (!value.isEmpty() && !found.contains(value))
            found.append(value);
    };
    take(column);
    if (n >= CSVLogger::columnCount)
        take(n - fromEnd);
    return found;
}

} // namespace

bool LoggedIndex::holdsVideoId(const QString &videoId) const
{
    if (videoIds.contains(videoId))
        return true;
    if (videoId.size() < 8 || videoId.size() > 10)
        return false;
    if (!m_sortedIds) {
        m_sortedIds = QStringList(videoIds.cbegin(), videoIds.cend());
        std::sort(m_sortedIds->begin(), m_sortedIds->end());
    }
    // Ids beginning with the prefix sit together right where the prefix would be sorted in.
    auto at = std::lower_bound(m_sortedIds->cbegin(), m_sortedIds->cend(), videoId);
    int beginning = 0;
    for (; at != m_sortedIds->cend() && at->startsWith(videoId) && beginning < 2; ++at)
        ++beginning;
    return beginning == 1;
}

LoggedIndex LoggedIndex::read(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.isValidUtf8())
        return {};
    return fromText(QString::fromUtf8(bytes));
}

LoggedIndex LoggedIndex::fromText(const QString &logText)
{
    LoggedIndex index;
    const QStringList lines = logText.split(u'\n');
    if (lines.size() < 2)
        return index;
    index.rows.reserve(lines.size() - 1);
    index.filenames.reserve(lines.size() - 1);
    index.videoIds.reserve(lines.size() - 1);
    index.urls.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = CSVLogger::parseCSVLine(line);
        Row row;
        for (const QString &name : candidates(fields, CSVLogger::columnIndex(CSVLogger::Column::Filename), 3)) {
            const QString unguarded = withoutFormulaGuard(name);
            index.filenames.insert(unguarded.toLower());
            if (row.filename.isEmpty())
                row.filename = unguarded;
        }
        for (const QString &id : candidates(fields, CSVLogger::columnIndex(CSVLogger::Column::VideoId), 4)) {
            index.videoIds.insert(id);
            if (row.videoId.isEmpty())
                row.videoId = id;
        }
        for (const QString &url : candidates(fields, CSVLogger::columnIndex(CSVLogger::Column::Url), 6))
            index.urls.insert(url);
        index.rows.append(row);
    }
    return index;
}
