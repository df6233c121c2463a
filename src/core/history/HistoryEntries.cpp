#include "HistoryEntries.h"

#include "records/CSVLogger.h"
#include "tools/PlatformDetector.h"
#include "tools/PlatformDetectorDetail.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace HistoryEntries {

namespace {

// The standard 36-character text form, in either case, as a UUID parser accepts it.
bool isUuidText(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                     || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

// The log guards values that a spreadsheet would run as a formula; a file name is shown and
// matched on disk without that apostrophe.
QString unguardFilename(const QString &stored)
{
    if (stored.size() >= 2 && stored.at(0) == QLatin1Char('\'')
        && QStringLiteral("=+-@").contains(stored.at(1)))
        return stored.mid(1);
    return stored;
}

HistoryEntry entryFromFields(const QStringList &fields)
{
    HistoryEntry entry;
    entry.date = fields.at(0);
    entry.username = fields.at(1);
    entry.displayName = fields.at(2);
    entry.title = fields.at(3);
    entry.url = fields.at(4);
    entry.uploadDate = fields.at(5);
    entry.videoId = fields.at(6);
    entry.filename = unguardFilename(fields.at(7));
    entry.platform = derivePlatform(entry.url);
    entry.projectTag = fields.value(8).trimmed();
    entry.sha256 = fields.value(9).trimmed();
    return entry;
}

// Adoption and re-downloads can log a second row for a file that is already logged. The row
// keyed by a UUID (an adopted file) is the better record, so it wins over a platform id; two
// UUID rows are distinct adoptions and both stay.
QList<HistoryEntry> foldSameFile(const QList<HistoryEntry> &entries)
{
    QList<bool> dropped(entries.size(), false);
    QHash<QString, qsizetype> holderOf;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &name = entries.at(i).filename;
        if (name.isEmpty())
            continue;
        const auto holder = holderOf.find(name);
        if (holder == holderOf.end()) {
            holderOf.insert(name, i);
            continue;
        }
        if (!isUuidText(entries.at(i).videoId)) {
            dropped[i] = true;
        } else if (!isUuidText(entries.at(*holder).videoId)) {
            dropped[*holder] = true;
            *holder = i;
        }
    }

    QList<HistoryEntry> newestFirst;
    newestFirst.reserve(entries.size());
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (!dropped.at(i))
            newestFirst.append(entries.at(i));
    }
    return newestFirst;
}

QList<HistoryEntry> entriesFromLogText(const QString &text)
{
    QList<HistoryEntry> entries;
    bool first = true;
    for (QStringView piece : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = piece.trimmed().toString();
        if (line.isEmpty())
            continue;
        const bool isHeader = first && line.startsWith(QLatin1String("download_date"));
        first = false;
        if (isHeader)
            continue;
        // Rows an earlier version wrote with a comma in an unquoted column are put back into
        // their ten columns; rows of the quoting writer split as they are.
        const QStringList fields = CSVLogger::parseRow(line);
        if (fields.size() < 8)
            continue;
        entries.append(entryFromFields(fields));
    }
    return foldSameFile(entries);
}

} // namespace

QList<HistoryEntry> loadEntries(const std::optional<QList<HistoryEntry>> &demoEntries)
{
    if (demoEntries)
        return *demoEntries;

    QFile file(CSVLogger::csvPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A stray invalid byte becomes a replacement character instead of hiding the whole history.
    QStringDecoder decode(QStringConverter::Utf8);
    return entriesFromLogText(decode(file.readAll()));
}

QString derivePlatform(const QString &url)
{
    if (!url.startsWith(QLatin1String("http"))) {
        if (url.toLower().contains(QLatin1String("wapo")))
            return QStringLiteral("Washington Post");
        return QStringLiteral("Other");
    }

    const auto address = PlatformDetector::detail::webAddress(url);
    if (!address)
        return QStringLiteral("Other");
    QString host = address->host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);

    if (auto brand = PlatformDetector::brandName(host))
        return *brand;

    // The longest key found decides, so "nbcnews" is not read as "nbc".
    const PlatformDetector::BrandKey *best = nullptr;
    for (const PlatformDetector::BrandKey &row : PlatformDetector::brandNames()) {
        if (host.contains(row.key) && (!best || row.key.size() > best->key.size()))
            best = &row;
    }
    if (best)
        return best->brand;

    if (host.contains(QLatin1String("twitter.com")) || host == QLatin1String("x.com"))
        return QStringLiteral("X/Twitter");

    return PlatformDetector::detail::upperFirst(host.section(QLatin1Char('.'), 0, 0));
}

} // namespace HistoryEntries
