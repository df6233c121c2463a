// Readers of the download log. They take no lock: rewrites replace the file atomically.
#include "CSVLogger.h"

#include "CSVLogIO.h"

#include <QSet>

#include <algorithm>

namespace CSVLogger {

namespace {

// The data rows of the library log with at least `minFields` fields; line 0 is the header.
QList<QStringList> dataRows(qsizetype minFields)
{
    const auto text = detail::readUtf8(csvPath());
    if (!text)
        return {};
    const QStringList lines = text->split(u'\n');
    QList<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = parseRow(line);
        if (fields.size() >= minFields)
            rows.append(std::move(fields));
    }
    return rows;
}

} // namespace

QList<QStringList> readEntries()
{
    QList<QStringList> kept;
    QSet<QString> seen;
    for (QStringList &fields : dataRows(columnIndex(Column::VideoId) + 1)) {
        const QString id = detail::rowVideoId(fields);
        if (!id.isEmpty()) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        kept.append(std::move(fields));
    }
    return kept;
}

QStringList existingTags()
{
    QSet<QString> tags;
    for (const QStringList &fields : dataRows(columnIndex(Column::ProjectTag) + 1)) {
        const QString tag = fields.at(columnIndex(Column::ProjectTag)).trimmed();
        if (!tag.isEmpty())
            tags.insert(tag);
    }
    QStringList sorted(tags.begin(), tags.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool exportCSV(const QString &destination)
{
    const auto bytes = detail::readBytes(csvPath());
    return bytes && detail::writeAtomically(destination, *bytes);
}

} // namespace CSVLogger
