#include "media/LoggedIndex.h"

#include "records/CSVLogger.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

// The raw bytes of each field of one line, [begin, end).
using Spans = QVarLengthArray<std::pair<qsizetype, qsizetype>, 16>;

// Splits where CSVLogger::parseCSVLine splits: a comma outside quotes, where a quote toggles the
// quoted state and a doubled quote inside quotes stands for one. Quotes and commas are ASCII, so
// no byte of a longer UTF-8 sequence is ever taken for one. Every field begins outside quotes.
void splitSpans(QByteArrayView line, Spans &spans)
{
    spans.clear();
    bool inQuotes = false;
    qsizetype start = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = line[i];
        if (c == '"') {
            if (inQuotes && i + 1 < n && line[i + 1] == '"')
                ++i;
            else
                inQuotes = !inQuotes;
        } else if (c == ',' && !inQuotes) {
            spans.append({start, i});
            start = i + 1;
        }
    }
    spans.append({start, n});
}

// A field's text as parseCSVLine gives it.
QString fieldText(QByteArrayView raw)
{
    if (std::find(raw.begin(), raw.end(), '"') == raw.end())
        return QString::fromUtf8(raw);
    QByteArray text;
    text.reserve(raw.size());
    bool inQuotes = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '"') {
            text.append(c);
        } else if (inQuotes && i + 1 < raw.size() && raw[i + 1] == '"') {
            text.append('"');
            ++i;
        } else {
            inQuotes = !inQuotes;
        }
    }
    return QString::fromUtf8(text);
}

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
QStringList candidates(QByteArrayView line, const Spans &spans, qsizetype column, qsizetype fromEnd)
{
    const qsizetype n = spans.size();
    QStringList found;
    auto take = [&](qsizetype index) {
        if (index < 0 || index >= n)
            return;
        const auto [begin, end] = spans.at(index);
        const QString value = trimQuotesAndBlanks(fieldText(line.sliced(begin, end - begin)));
        if (!value.isEmpty() && !found.contains(value))
            found.append(value);
    };
    take(column);
    if (n >= CSVLogger::columnCount)
        take(n - fromEnd);
    return found;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmedAscii(QByteArrayView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isAsciiSpace(line[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

void addFields(LoggedIndex &index, QByteArrayView line, Spans &spans)
{
    splitSpans(line, spans);
    LoggedIndex::Row row;
    for (const QString &name : candidates(line, spans, CSVLogger::columnIndex(CSVLogger::Column::Filename), 3)) {
        const QString unguarded = withoutFormulaGuard(name);
        index.filenames.insert(unguarded.toLower());
        if (row.filename.isEmpty())
            row.filename = unguarded;
    }
    for (const QString &id : candidates(line, spans, CSVLogger::columnIndex(CSVLogger::Column::VideoId), 4)) {
        index.videoIds.insert(id);
        if (row.videoId.isEmpty())
            row.videoId = id;
    }
    for (const QString &url : candidates(line, spans, CSVLogger::columnIndex(CSVLogger::Column::Url), 6)) {
        index.urls.insert(url);
        if (row.url.isEmpty())
            row.url = url;
    }
    index.rows.append(row);
}

// One data line, trimmed of white space and line breaks as text would be.
void addLine(LoggedIndex &index, QByteArrayView line, Spans &spans)
{
    line = trimmedAscii(line);
    if (line.isEmpty())
        return;
    // A line that may begin or end with white space beyond ASCII is trimmed as text.
    if (static_cast<unsigned char>(line.front()) >= 0x80 || static_cast<unsigned char>(line.back()) >= 0x80) {
        const QByteArray trimmed = QString::fromUtf8(line).trimmed().toUtf8();
        if (!trimmed.isEmpty())
            addFields(index, trimmed, spans);
        return;
    }
    addFields(index, line, spans);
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
    // Mapped, the log is read once by the parser instead of being copied first. A log that a
    // writer replaces meanwhile stays intact here: rewrites rename a new file over it.
    if (const qint64 size = file.size(); size > 0) {
        if (const uchar *mapped = file.map(0, size)) {
            const QByteArrayView bytes(reinterpret_cast<const char *>(mapped), size);
            return bytes.isValidUtf8() ? fromUtf8(bytes) : fromUtf8(QString::fromUtf8(bytes).toUtf8());
        }
    }
    // Bytes that are not UTF-8 read as replacement characters, as the history reads them: the
    // rows around them stay logged.
    const QByteArray bytes = file.readAll();
    return bytes.isValidUtf8() ? fromUtf8(bytes) : fromUtf8(QString::fromUtf8(bytes).toUtf8());
}

LoggedIndex LoggedIndex::fromText(const QString &logText)
{
    return fromUtf8(logText.toUtf8());
}

LoggedIndex LoggedIndex::fromUtf8(QByteArrayView log)
{
    LoggedIndex index;
    const qsizetype firstBreak = log.indexOf('\n');
    if (firstBreak < 0)
        return index;
    // About the length of an application-written row; the sets grow past it when need be.
    const qsizetype expectedRows = log.size() / 200 + 1;
    index.rows.reserve(expectedRows);
    index.filenames.reserve(expectedRows);
    index.videoIds.reserve(expectedRows);
    index.urls.reserve(expectedRows);
    Spans spans;
    // The first line is the header, whatever it holds.
    for (qsizetype start = firstBreak + 1; start <= log.size();) {
        qsizetype end = log.indexOf('\n', start);
        if (end < 0)
            end = log.size();
        addLine(index, log.sliced(start, end - start), spans);
        start = end + 1;
    }
    return index;
}

QSet<QString> LoggedIndex::sharedVideoIds() const
{
    QHash<QString, const Row *> first;
    QSet<QString> shared;
    for (const Row &row : rows) {
        if (row.videoId.isEmpty())
            continue;
        const auto it = first.constFind(row.videoId);
        if (it == first.constEnd())
            first.insert(row.videoId, &row);
        else if ((*it)->url != row.url && (*it)->filename != row.filename)
            shared.insert(row.videoId);
    }
    return shared;
}
