/*
 * Builds look-up sets from the download log's rows and marks a batch item as known when one of
 * them, or the source store, holds it. Both readers find the row bounds by line feed and pass the
 * rows to addRow, so log text and log file get the same splitting and trimming. The id set is
 * sealed after the last row, and prefix look-ups depend on that. applyMatch has to prepare an
 * item's values as addRow prepared the log's, lower-casing file names for instance, or equal
 * values would not meet.
 */
#include "core/adoption/BatchLogMatch.h"

#include "core/base/WorkPool.h"
#include "core/records/CSVLogger.h"

#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace BatchLogMatch {

namespace {

// These must stay compile-time constants with distinct values, since wantedCell uses them as case
// labels.
constexpr qsizetype kUrlColumn = CSVLogger::columnIndex(CSVLogger::Column::Url);
constexpr qsizetype kVideoIdColumn = CSVLogger::columnIndex(CSVLogger::Column::VideoId);
constexpr qsizetype kFilenameColumn = CSVLogger::columnIndex(CSVLogger::Column::Filename);

// Takes tabs and Unicode space separators such as the no-break space, but not line feeds or
// carriage returns, which isQuoteOrSpace does take.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isQuoteOrBlank(QChar c)
{
    return c == QLatin1Char('"') || isBlank(c);
}

bool isQuoteOrSpace(QChar c)
{
    return c == QLatin1Char('"') || c.isSpace();
}

// A cell made wholly of trimmed characters ends with start equal to end and gives an empty text.
// An untouched cell is returned as it is, sharing its data instead of copying it.
template <typename Trimmed>
QString trimmed(const QString &cell, Trimmed trims)
{
    qsizetype start = 0;
    qsizetype end = cell.size();
    while (start < end && trims(cell.at(start)))
        ++start;
    while (end > start && trims(cell.at(end - 1)))
        --end;
    return start == 0 && end == cell.size() ? cell : cell.mid(start, end - start);
}

} // namespace

// An id inserted after this is found by contains() but not by countWithPrefix(), which reads the
// sorted copy.
void LoggedIds::seal()
{
    m_sorted = QStringList(m_ids.cbegin(), m_ids.cend());
    std::sort(m_sorted.begin(), m_sorted.end());
}

int LoggedIds::countWithPrefix(const QString &prefix) const
{
    int count = 0;
    // Sorting puts ids with a common prefix side by side, beginning at the first id not less than
    // the prefix. Two hits already make the prefix ambiguous, so the count stops there.
    for (auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), prefix);
         it != m_sorted.cend() && it->startsWith(prefix) && count < 2; ++it)
        ++count;
    return count;
}

namespace {

// The three cells matching reads, split as CSVLogger::parseCSVLine splits a line (a doubled quote
// inside quotes is one quote, other quotes toggle quoting and are dropped, a comma outside quotes
// ends a cell), without building the seven others: a log of many rows is read in a fraction of
// the time. `cells` counts every cell of the line.
struct RowCells
{
    QString url;
    QString videoId;
    QString filename;
    qsizetype cells = 0;
};

// The pointer leads into `row` and is valid only while that lives; null makes splitRow pass over
// the cell without copying it.
QString *wantedCell(RowCells &row, qsizetype index)
{
    switch (index) {
    case kUrlColumn:
        return &row.url;
    case kVideoIdColumn:
        return &row.videoId;
    case kFilenameColumn:
        return &row.filename;
    default:
        return nullptr;
    }
}

// For example, the line a,"b, ""x""",c has three cells: a, then b, "x" with its inner comma and
// quotes kept, then c.
RowCells splitRow(QStringView line)
{
    RowCells row;
    qsizetype index = 0;
    QString *cell = wantedCell(row, index);
    bool inQuotes = false;
    qsizetype run = 0; // start of the plain text not yet copied into the cell
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c != u'"' && (c != u',' || inQuotes))
            continue;
        if (cell)
            cell->append(line.mid(run, i - run));
        if (c == u',') {
            cell = wantedCell(row, ++index);
        } else if (inQuotes && i + 1 < n && line.at(i + 1) == u'"') {
            if (cell)
                cell->append(u'"');
            // Steps over the second quote of the pair, which would otherwise end the quoting; the
            // next run then starts behind both.
            ++i;
        } else {
            inQuotes = !inQuotes;
        }
        run = i + 1;
    }
    if (cell)
        cell->append(line.mid(run));
    row.cells = index + 1;
    return row;
}

void addRow(LoggedSets &sets, QStringView line)
{
    if (line.isEmpty())
        return;
    const RowCells row = splitRow(line);
    if (row.cells > kFilenameColumn) {
        // Quotes and blanks come off first so that unguardFilename gets the name from its own
        // first character. Empty values are kept out of the sets, or an item with an empty name
        // would count as logged.
        const QString name = CSVLogger::unguardFilename(trimmed(row.filename, isQuoteOrBlank)).toLower();
        if (!name.isEmpty())
            sets.names.insert(name);
    }
    if (row.cells > kUrlColumn) {
        const QString address = trimmed(row.url, isQuoteOrSpace);
        if (!address.isEmpty())
            sets.addresses.insert(address);
    }
    if (row.cells > kVideoIdColumn) {
        const QString id = trimmed(row.videoId, isQuoteOrBlank);
        if (!id.isEmpty())
            sets.ids.insert(id);
    }
}

} // namespace

LoggedSets loggedSetsFromText(const QString &logText)
{
    LoggedSets sets;
    // Past the header, when there is one, and short of a last row cut short.
    const QStringView text = QStringView(logText).first(CSVLogger::countedLength(logText));
    for (qsizetype start = CSVLogger::rowsStart(text); start < text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        addRow(sets, text.sliced(start, end - start));
        start = end + 1;
    }
    sets.ids.seal();
    return sets;
}

std::optional<LoggedSets> readLoggedSetsNow(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is mapped, not copied, and each line is decoded into one reused buffer: a log of
    // many megabytes is never held whole as text.
    QByteArray copy;
    QByteArrayView bytes;
    // An empty file is not mapped, and mapping can fail; both cases fall back to reading the whole
    // file. `copy` is declared outside this block because `bytes` goes on pointing into it.
    if (const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        bytes = QByteArrayView(mapped, file.size());
    } else {
        copy = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        bytes = copy;
    }
    // Stateless makes a sequence cut off at a line's end an error instead of carrying it into the
    // next line. Splitting the bytes at line feeds is sound, as that byte does not occur inside a
    // multi-byte UTF-8 character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    LoggedSets sets;
    QString text;
    bytes = bytes.first(CSVLogger::countedLength(bytes));
    for (qsizetype start = CSVLogger::rowsStart(bytes); start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        // UTF-8 never takes more UTF-16 units than bytes.
        if (text.size() < line.size())
            text.resize(line.size());
        // The buffer only grows, so text of an earlier, longer line may remain behind decodedEnd;
        // the view passed on must stop there.
        const QChar *decodedEnd = utf8.appendToBuffer(text.data(), line);
        if (utf8.hasError())
            return std::nullopt;
        addRow(sets, QStringView(text.constData(), decodedEnd));
    }
    sets.ids.seal();
    return sets;
}

QFuture<std::optional<LoggedSets>> readLoggedSets(const QString &logPath)
{
    return WorkPool::run(&readLoggedSetsNow, logPath);
}

bool isVideoIdLogged(const QString &id, const LoggedIds &ids)
{
    if (ids.contains(id))
        return true;
    // With abcdefgh123 logged, abcdefgh matches; once abcdefghXYZ is logged too, the count is 2
    // and it no longer does. Needs sealed ids.
    return id.size() >= 8 && id.size() <= 10 && ids.countWithPrefix(id) == 1;
}

void applyMatch(BatchItem &item, const LoggedSets &sets, bool inSourceStore)
{
    const QString nameId = item.analysis.youtubeId();
    item.matchedByFilename = sets.names.contains(item.filename.toLower());
    item.matchedByVideoId = (!nameId.isEmpty() && isVideoIdLogged(nameId, sets.ids))
                            || (!item.youtubeId.isEmpty() && isVideoIdLogged(item.youtubeId, sets.ids));
    item.matchedByURL = !item.embeddedSourceURL.isEmpty() && sets.addresses.contains(item.embeddedSourceURL);
    item.matchedBySidecar = inSourceStore;
    item.alreadyLogged = item.matchedByFilename || item.matchedByVideoId || item.matchedByURL
                         || item.matchedBySidecar;
    // Without a match the flags are reset, but the tick and status stay as they were, so an
    // earlier untick is not undone here.
    if (!item.alreadyLogged)
        return;
    item.selected = false;
    if (item.status != BatchItem::Status::Adopted)
        item.status = BatchItem::Status::Identified;
}

} // namespace BatchLogMatch
