// Readers of the download log. They take no lock: rewrites replace the file atomically.
#include "CSVLogger.h"

#include "CSVLogIO.h"
#include "CSVLogScan.h"
#include "Library.h"

#include <QSet>

#include <algorithm>

namespace CSVLogger {

namespace {

// Hands `take` the data rows of the library log with at least `minFields` fields, in file order,
// bytes that are not UTF-8 read as replacement characters (as the history reads them); line 0 is
// the header. False when the log cannot be read, whatever was handed on before.
bool forEachDataRow(qsizetype minFields, const std::function<void(QStringList &&fields)> &take,
                    const QString &path = csvPath())
{
    detail::RowReader reader;
    return detail::forEachLine(path, detail::BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (index == 0 || line.isEmpty())
            return;
        QStringList fields;
        reader.parse(line, fields);
        if (fields.size() >= minFields)
            take(std::move(fields));
    });
}

} // namespace

QList<QStringList> readEntries()
{
    QList<QStringList> kept;
    QSet<QString> seen;
    const bool read = forEachDataRow(columnIndex(Column::VideoId) + 1, [&](QStringList &&fields) {
        const QString id = detail::rowVideoId(fields);
        if (!id.isEmpty()) {
            const qsizetype before = seen.size();
            seen.insert(id);
            if (seen.size() == before)
                return; // a later row of an id already kept
        }
        kept.append(std::move(fields));
    });
    return read ? kept : QList<QStringList>();
}

QStringList existingTags()
{
    return existingTagsIn(csvPath());
}

QStringList existingTagsIn(const QString &logPath)
{
    QSet<QString> tags;
    const bool read = forEachDataRow(columnIndex(Column::ProjectTag) + 1, [&tags](QStringList &&fields) {
        const QString tag = fields.at(columnIndex(Column::ProjectTag)).trimmed();
        if (!tag.isEmpty())
            tags.insert(tag);
    }, logPath);
    if (!read)
        return {};
    QStringList sorted(tags.begin(), tags.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool logNamesFile(const QString &libraryFolder, const QString &filename)
{
    bool named = false;
    detail::RowReader reader;
    QStringList fields;
    detail::forEachLine(Library::logPathIn(libraryFolder), detail::BadUtf8::Replace,
                        [&](QByteArrayView line, qsizetype index) {
                            if (named || index == 0 || line.isEmpty())
                                return;
                            reader.parse(line, fields);
                            named = fields.size() > columnIndex(Column::Filename)
                                && unguardFilename(fields.at(columnIndex(Column::Filename)).trimmed()) == filename;
                        });
    return named;
}

bool exportCSV(const QString &destination)
{
    const auto bytes = detail::readBytes(csvPath());
    return bytes && detail::writeAtomically(destination, *bytes);
}

} // namespace CSVLogger
