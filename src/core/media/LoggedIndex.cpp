#include "core/media/LoggedIndex.h"

#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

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

// A row's own file name, video id and address: the first of each column's values.
LoggedIndex::Row rowOf(const LoggedIndex::Fields &fields)
{
    LoggedIndex::Row row;
    if (!fields.filenames.isEmpty())
        row.filename = QString::fromUtf8(fields.filenames.first());
    if (!fields.videoIds.isEmpty())
        row.videoId = QString::fromUtf8(fields.videoIds.first());
    if (!fields.urls.isEmpty())
        row.url = QString::fromUtf8(fields.urls.first());
    return row;
}

// Which ids rows of different pages and different files share, rows given in log order: an id's
// first row is one download, and a later row of another page and another file is a second.
class SharedIds
{
public:
    void add(const LoggedIndex::Row &row)
    {
        if (row.videoId.isEmpty())
            return;
        const auto first = m_first.constFind(row.videoId);
        if (first == m_first.constEnd())
            m_first.insert(row.videoId, {row.url, row.filename});
        else if (first->first != row.url && first->second != row.filename)
            m_shared.insert(row.videoId);
    }
    const QSet<QString> &shared() const { return m_shared; }

private:
    QHash<QString, std::pair<QString, QString>> m_first; // id -> its first row's address and file
    QSet<QString> m_shared;
};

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

bool LoggedIndex::forEachRowAfter(const QFile &log, qint64 from, const std::function<void(const Fields &)> &use)
{
    // The header lies before `from`: its columns are the file's, as the whole read takes them.
    LineScratch scratch;
    const LogColumns columns = LogColumns::ofFile(log);
    QByteArray buffer;
    return CSVLogger::detail::forEachLineIn(log, from, -1, CSVLogger::detail::BadUtf8::Replace, buffer,
                                            [&](QByteArrayView line, qsizetype) { handLine(line, columns, scratch, use); });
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
    for (const QByteArrayView name : fields.filenames)
        filenames.insert(QString::fromUtf8(name).toLower());
    for (const QByteArrayView id : fields.videoIds)
        videoIds.insert(QString::fromUtf8(id));
    for (const QByteArrayView url : fields.urls)
        urls.insert(QString::fromUtf8(url));
    rows.append(rowOf(fields));
}

QSet<QString> LoggedIndex::sharedVideoIds() const
{
    SharedIds ids;
    for (const Row &row : rows)
        ids.add(row);
    return ids.shared();
}

QSet<QString> LoggedIndex::sharedVideoIdsIn(const QString &logPath)
{
    SharedIds ids;
    forEachRow(logPath, [&ids](const Fields &fields) { ids.add(rowOf(fields)); });
    return ids.shared();
}

bool LoggedIndex::sharesVideoId(const QString &logPath, const QString &videoId)
{
    if (videoId.isEmpty())
        return false;
    // The rows read are valid UTF-8, so an id's bytes match exactly when its text does.
    const QByteArray id = videoId.toUtf8();
    SharedIds ids;
    forEachRow(logPath, [&](const Fields &fields) {
        if (!fields.videoIds.isEmpty() && fields.videoIds.first() == QByteArrayView(id))
            ids.add(rowOf(fields));
    });
    return ids.shared().contains(videoId);
}
