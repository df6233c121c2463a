#include "BatchLogMatch.h"

#include "records/CSVLogger.h"

#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace BatchLogMatch {

namespace {

constexpr qsizetype kUrlColumn = CSVLogger::columnIndex(CSVLogger::Column::Url);
constexpr qsizetype kVideoIdColumn = CSVLogger::columnIndex(CSVLogger::Column::VideoId);
constexpr qsizetype kFilenameColumn = CSVLogger::columnIndex(CSVLogger::Column::Filename);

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

// The log guards a name that a spreadsheet would take for a formula with an apostrophe.
QString withoutFormulaGuard(const QString &name)
{
    if (name.size() >= 2 && name.front() == QLatin1Char('\'')
        && QStringView(u"=+-@").contains(name.at(1)))
        return name.mid(1);
    return name;
}

} // namespace

void LoggedIds::seal()
{
    m_sorted = QStringList(m_ids.cbegin(), m_ids.cend());
    std::sort(m_sorted.begin(), m_sorted.end());
}

int LoggedIds::countWithPrefix(const QString &prefix) const
{
    int count = 0;
    for (auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), prefix);
         it != m_sorted.cend() && it->startsWith(prefix) && count < 2; ++it)
        ++count;
    return count;
}

namespace {

void addRow(LoggedSets &sets, const QString &line)
{
    if (line.isEmpty())
        return;
    const QStringList cells = CSVLogger::parseCSVLine(line);
    if (cells.size() > kFilenameColumn) {
        const QString name = withoutFormulaGuard(trimmed(cells.at(kFilenameColumn), isQuoteOrBlank)).toLower();
        if (!name.isEmpty())
            sets.names.insert(name);
    }
    if (cells.size() > kUrlColumn) {
        const QString address = trimmed(cells.at(kUrlColumn), isQuoteOrSpace);
        if (!address.isEmpty())
            sets.addresses.insert(address);
    }
    if (cells.size() > kVideoIdColumn) {
        const QString id = trimmed(cells.at(kVideoIdColumn), isQuoteOrBlank);
        if (!id.isEmpty())
            sets.ids.insert(id);
    }
}

} // namespace

LoggedSets loggedSetsFromText(const QString &logText)
{
    LoggedSets sets;
    const QStringView text(logText);
    // Without a second line the header is all there is.
    qsizetype start = text.indexOf(QLatin1Char('\n'));
    while (start >= 0) {
        ++start;
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        addRow(sets, text.mid(start, (end < 0 ? text.size() : end) - start).toString());
        start = end;
    }
    sets.ids.seal();
    return sets;
}

std::optional<LoggedSets> readLoggedSetsNow(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Line by line: a log of many megabytes is never held whole, in bytes or as text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    LoggedSets sets;
    bool header = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        const QString text = utf8.decode(line);
        if (utf8.hasError())
            return std::nullopt;
        if (!header)
            addRow(sets, text);
        header = false;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    sets.ids.seal();
    return sets;
}

QFuture<std::optional<LoggedSets>> readLoggedSets(const QString &logPath)
{
    return QtConcurrent::run(&readLoggedSetsNow, logPath);
}

bool isVideoIdLogged(const QString &id, const LoggedIds &ids)
{
    if (ids.contains(id))
        return true;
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
    if (!item.alreadyLogged)
        return;
    item.selected = false;
    if (item.status != BatchItem::Status::Adopted)
        item.status = BatchItem::Status::Identified;
}

} // namespace BatchLogMatch
