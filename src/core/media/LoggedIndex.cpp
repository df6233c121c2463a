#include "core/media/LoggedIndex.h"

#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"

#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using CSVLogger::LogFieldSplitter;

// The log writer puts an apostrophe before a file name a spreadsheet would take for a formula.
QByteArrayView withoutFormulaGuard(QByteArrayView name)
{
    if (name.size() >= 2 && name[0] == '\'' && QByteArrayView("=+-@").contains(name[1]))
        return name.sliced(1);
    return name;
}

// Room for the values of one line.
struct LineScratch
{
    LogFieldSplitter splitter;
    LoggedIndex::Fields fields;
};

// The values of a column and, in a row that `columns` takes for an older version's split row, of
// the same column counted from the row's end; trimmed of blanks and of the quotes that older
// versions put around values by hand, empty ones dropped.
void candidates(const LogFieldSplitter::Fields &split, const LogColumns &columns, qsizetype column, qsizetype fromEnd,
                QVarLengthArray<QByteArrayView, 2> &found)
{
    found.clear();
    const qsizetype n = split.size();
    auto take = [&](qsizetype index) {
        if (index < 0 || index >= n)
            return;
        const QByteArrayView value = CSVLogger::trimmedUtf8(split.at(index).bytes, true);
        if (!value.isEmpty() && !found.contains(value))
            found.append(value);
    };
    take(column);
    if (columns.repairsSplitRow(n))
        take(n - fromEnd);
}

// One data line, trimmed of white space and line breaks as text would be.
void handLine(QByteArrayView line, const LogColumns &columns, LineScratch &scratch,
              const std::function<void(const LoggedIndex::Fields &)> &use)
{
    line = CSVLogger::trimmedUtf8(line);
    if (line.isEmpty())
        return;
    const LogFieldSplitter::Fields &split = scratch.splitter.split(line);
    LoggedIndex::Fields &fields = scratch.fields;
    candidates(split, columns, CSVLogger::columnIndex(CSVLogger::Column::Filename), 3, fields.filenames);
    for (QByteArrayView &name : fields.filenames)
        name = withoutFormulaGuard(name);
    candidates(split, columns, CSVLogger::columnIndex(CSVLogger::Column::VideoId), 4, fields.videoIds);
    candidates(split, columns, CSVLogger::columnIndex(CSVLogger::Column::Url), 6, fields.urls);
    use(fields);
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

bool LoggedIndex::forEachRow(const QString &logPath, const std::function<void(const Fields &)> &use)
{
    // In blocks, by the log readers' own rules for the header, the last line and bytes that are
    // not UTF-8 (read as replacement characters, as the history reads them: the rows around them
    // stay logged). A whole large log held at once, even mapped, would count in full against the
    // process's memory while the scan goes through it.
    LineScratch scratch;
    LogColumns columns;
    return CSVLogger::detail::forEachLine(logPath, CSVLogger::detail::BadUtf8::Replace,
                                          [&](QByteArrayView line, qsizetype index) {
                                              if (index == 0)
                                                  columns = LogColumns::ofHeaderLine(line);
                                              else
                                                  handLine(line, columns, scratch, use);
                                          });
}

void LoggedIndex::forEachRow(QByteArrayView log, const std::function<void(const Fields &)> &use)
{
    LineScratch scratch;
    const LogColumns columns = LogColumns::ofLog(log);
    // Past the header, when there is one, and short of a last row cut short.
    const qsizetype counted = CSVLogger::countedLength(log);
    for (qsizetype start = CSVLogger::rowsStart(log); start < counted;) {
        qsizetype end = log.indexOf('\n', start);
        if (end < 0 || end > counted)
            end = counted;
        handLine(log.sliced(start, end - start), columns, scratch, use);
        start = end + 1;
    }
}

void LoggedIndex::reserveFor(qint64 logBytes)
{
    // About the number of rows of a log this long, written by the application; the tables grow
    // past it when need be.
    const qsizetype expected = qsizetype(logBytes / 200 + 1);
    rows.reserve(expected);
    filenames.reserve(expected);
    videoIds.reserve(expected);
    urls.reserve(expected);
}

LoggedIndex LoggedIndex::read(const QString &logPath)
{
    LoggedIndex index;
    index.reserveFor(QFileInfo(logPath).size());
    forEachRow(logPath, [&](const Fields &fields) { index.add(fields); });
    return index;
}

LoggedIndex LoggedIndex::fromText(const QString &logText)
{
    return fromUtf8(logText.toUtf8());
}

LoggedIndex LoggedIndex::fromUtf8(QByteArrayView log)
{
    LoggedIndex index;
    index.reserveFor(log.size());
    forEachRow(log, [&](const Fields &fields) { index.add(fields); });
    return index;
}

void LoggedIndex::add(const Fields &fields)
{
    Row row;
    for (const QByteArrayView name : fields.filenames) {
        const QString text = QString::fromUtf8(name);
        filenames.insert(text.toLower());
        if (row.filename.isEmpty())
            row.filename = text;
    }
    for (const QByteArrayView id : fields.videoIds) {
        const QString text = QString::fromUtf8(id);
        videoIds.insert(text);
        if (row.videoId.isEmpty())
            row.videoId = text;
    }
    for (const QByteArrayView url : fields.urls) {
        const QString text = QString::fromUtf8(url);
        urls.insert(text);
        if (row.url.isEmpty())
            row.url = text;
    }
    rows.append(row);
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
