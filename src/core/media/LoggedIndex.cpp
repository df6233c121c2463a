#include "core/media/LoggedIndex.h"

#include "core/records/CSVLogger.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <string>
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
    qsizetype start = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const char c = line[i];
        if (c == ',') {
            spans.append({start, i});
            start = ++i;
        } else if (c == '"') {
            // Quoted text (titles, names with commas) runs to the next quote that is not doubled;
            // without one, to the end of the line.
            qsizetype quote = i;
            do {
                quote = line.indexOf('"', quote + 1);
                if (quote < 0 || quote + 1 >= n || line[quote + 1] != '"')
                    break;
                ++quote;
            } while (true);
            i = quote < 0 ? n : quote + 1;
        } else {
            ++i;
        }
    }
    spans.append({start, n});
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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

bool beyondAscii(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// A field's value as parseCSVLine gives it, trimmed of quotes and blanks. Most values need
// neither unquoting nor trimming beyond ASCII and stay a view of the line; the others are made
// in `scratch`, which must outlive the view.
QByteArrayView fieldValue(QByteArrayView raw, std::string &scratch)
{
    QByteArrayView value = raw;
    const bool wrapped = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
    if (wrapped && !raw.sliced(1, raw.size() - 2).contains('"')) {
        value = raw.sliced(1, raw.size() - 2);
    } else if (raw.contains('"')) {
        scratch.clear();
        bool inQuotes = false;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c != '"') {
                scratch.push_back(c);
            } else if (inQuotes && i + 1 < raw.size() && raw[i + 1] == '"') {
                scratch.push_back('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        }
        value = QByteArrayView(scratch.data(), qsizetype(scratch.size()));
    }
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && (value[begin] == '"' || isAsciiSpace(value[begin])))
        ++begin;
    while (end > begin && (value[end - 1] == '"' || isAsciiSpace(value[end - 1])))
        --end;
    value = value.sliced(begin, end - begin);
    // White space beyond ASCII at either end trims away as in text.
    if (!value.isEmpty() && (beyondAscii(value.front()) || beyondAscii(value.back()))) {
        const QByteArray trimmed = trimQuotesAndBlanks(QString::fromUtf8(value)).toUtf8();
        scratch.assign(trimmed.constData(), size_t(trimmed.size()));
        value = QByteArrayView(scratch.data(), qsizetype(scratch.size()));
    }
    return value;
}

// The log writer puts an apostrophe before a file name a spreadsheet would take for a formula.
QByteArrayView withoutFormulaGuard(QByteArrayView name)
{
    if (name.size() >= 2 && name[0] == '\'' && QByteArrayView("=+-@").contains(name[1]))
        return name.sliced(1);
    return name;
}

// Room for the values of one line: two per column, each of which may need a buffer of its own.
struct LineScratch
{
    Spans spans;
    std::string buffers[6];
    LoggedIndex::Fields fields;
};

// The values of a column and, in a row longer than ten fields, of the same column counted from
// the row's end; trimmed, empty ones dropped.
void candidates(QByteArrayView line, LineScratch &scratch, qsizetype column, qsizetype fromEnd,
                std::string *buffers, QVarLengthArray<QByteArrayView, 2> &found)
{
    found.clear();
    const qsizetype n = scratch.spans.size();
    auto take = [&](qsizetype index, std::string &buffer) {
        if (index < 0 || index >= n)
            return;
        const auto [begin, end] = scratch.spans.at(index);
        const QByteArrayView value = fieldValue(line.sliced(begin, end - begin), buffer);
        if (!value.isEmpty() && !found.contains(value))
            found.append(value);
    };
    take(column, buffers[0]);
    if (n >= CSVLogger::columnCount)
        take(n - fromEnd, buffers[1]);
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

void handFields(QByteArrayView line, LineScratch &scratch, const std::function<void(const LoggedIndex::Fields &)> &use)
{
    splitSpans(line, scratch.spans);
    LoggedIndex::Fields &fields = scratch.fields;
    candidates(line, scratch, CSVLogger::columnIndex(CSVLogger::Column::Filename), 3, scratch.buffers, fields.filenames);
    for (QByteArrayView &name : fields.filenames)
        name = withoutFormulaGuard(name);
    candidates(line, scratch, CSVLogger::columnIndex(CSVLogger::Column::VideoId), 4, scratch.buffers + 2, fields.videoIds);
    candidates(line, scratch, CSVLogger::columnIndex(CSVLogger::Column::Url), 6, scratch.buffers + 4, fields.urls);
    use(fields);
}

// One data line, trimmed of white space and line breaks as text would be.
void handLine(QByteArrayView line, LineScratch &scratch, const std::function<void(const LoggedIndex::Fields &)> &use)
{
    line = trimmedAscii(line);
    if (line.isEmpty())
        return;
    // A line that may begin or end with white space beyond ASCII is trimmed as text.
    if (beyondAscii(line.front()) || beyondAscii(line.back())) {
        const QByteArray trimmed = QString::fromUtf8(line).trimmed().toUtf8();
        if (!trimmed.isEmpty())
            handFields(trimmed, scratch, use);
        return;
    }
    handFields(line, scratch, use);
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

void LoggedIndex::withUtf8(const QString &logPath, const std::function<void(QByteArrayView)> &use)
{
    // Bytes that are not UTF-8 read as replacement characters, as the history reads them: the
    // rows around them stay logged.
    const auto handValid = [&](QByteArrayView bytes) {
        if (bytes.isValidUtf8())
            use(bytes);
        else
            use(QString::fromUtf8(bytes).toUtf8());
    };
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return use({});
    // Mapped, the log is read once by the parser instead of being copied first. A log that a
    // writer replaces meanwhile stays intact here: rewrites rename a new file over it.
    if (const qint64 size = file.size(); size > 0) {
        if (const uchar *mapped = file.map(0, size))
            return handValid(QByteArrayView(reinterpret_cast<const char *>(mapped), size));
    }
    handValid(file.readAll());
}

void LoggedIndex::forEachRow(QByteArrayView log, const std::function<void(const Fields &)> &use)
{
    const qsizetype firstBreak = log.indexOf('\n');
    if (firstBreak < 0)
        return;
    LineScratch scratch;
    // The first line is the header, whatever it holds.
    for (qsizetype start = firstBreak + 1; start <= log.size();) {
        qsizetype end = log.indexOf('\n', start);
        if (end < 0)
            end = log.size();
        handLine(log.sliced(start, end - start), scratch, use);
        start = end + 1;
    }
}

LoggedIndex LoggedIndex::read(const QString &logPath)
{
    LoggedIndex index;
    withUtf8(logPath, [&](QByteArrayView bytes) { index = fromUtf8(bytes); });
    return index;
}

LoggedIndex LoggedIndex::fromText(const QString &logText)
{
    return fromUtf8(logText.toUtf8());
}

LoggedIndex LoggedIndex::fromUtf8(QByteArrayView log)
{
    LoggedIndex index;
    // About the length of an application-written row; the sets grow past it when need be.
    const qsizetype expectedRows = log.size() / 200 + 1;
    index.rows.reserve(expectedRows);
    index.filenames.reserve(expectedRows);
    index.videoIds.reserve(expectedRows);
    index.urls.reserve(expectedRows);
    forEachRow(log, [&](const Fields &fields) {
        Row row;
        for (const QByteArrayView name : fields.filenames) {
            const QString text = QString::fromUtf8(name);
            index.filenames.insert(text.toLower());
            if (row.filename.isEmpty())
                row.filename = text;
        }
        for (const QByteArrayView id : fields.videoIds) {
            const QString text = QString::fromUtf8(id);
            index.videoIds.insert(text);
            if (row.videoId.isEmpty())
                row.videoId = text;
        }
        for (const QByteArrayView url : fields.urls) {
            const QString text = QString::fromUtf8(url);
            index.urls.insert(text);
            if (row.url.isEmpty())
                row.url = text;
        }
        index.rows.append(row);
    });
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
