// The row format of the download log: column encodings, the line splitter and stored dates.
#include "core/records/CSVLogger.h"

#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogIO.h"
#include "core/records/CSVLogScan.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <string_view>

static_assert(LoggedRow::columns == CSVLogger::columnCount);

LoggedRow LoggedRow::takeFields(QStringList &fields)
{
    LoggedRow out;
    out.fieldCount = fields.size();
    if (fields.size() > columns)
        out.extra = fields.mid(columns);
    // Moved column by column through column(), the one map of positions to values.
    for (qsizetype i = 0; i < std::min(fields.size(), columns); ++i)
        *out.column(i) = std::move(fields[i]);
    return out;
}

LoggedRow LoggedRow::fromFields(QStringList fields)
{
    return takeFields(fields);
}

QStringList LoggedRow::fields() const
{
    QStringList out{downloadDate, row.handle, row.displayName, row.title, row.url,
                    row.uploadDate, row.videoId, row.filename, row.projectTag, row.sha256};
    out.resize(qMin(fieldCount, columns));
    out.append(extra);
    return out;
}

QString *LoggedRow::column(qsizetype index)
{
    QString *const columns[] = {&downloadDate, &row.handle, &row.displayName, &row.title, &row.url,
                                &row.uploadDate, &row.videoId, &row.filename, &row.projectTag, &row.sha256};
    return index >= 0 && index < LoggedRow::columns ? columns[index] : nullptr;
}

namespace CSVLogger {

using detail::Field;

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
const QString kSupportAddress = QStringLiteral("https://corvantis.app/support");

QString readmeText()
{
    return QStringLiteral("Corvantis library data\n")
        + QString(22, u'=') + u'\n'
        + u'\n'
        + QStringLiteral("These files are managed by Corvantis. Do not delete or edit them manually.\n")
        + u'\n'
        + QStringLiteral("  Corvantis_downloads.csv  download history (append-only, never edit directly)\n")
        + QStringLiteral("  Corvantis_origins.json   original source metadata (NDJSON, append-only)\n")
        + QStringLiteral("  _conflicts/             archived cloud sync conflict copies (safe to delete)\n")
        + u'\n'
        + QStringLiteral("Moving this library? Use Settings in Corvantis, not the file manager.\n")
        + QStringLiteral("Rebuilding after data loss? Use Settings > Rebuild from Master Log.\n")
        + u'\n'
        + QStringLiteral("Support: ") + kSupportAddress;
}

bool needsQuoting(const QString &value)
{
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// CR LF, then a lone CR, then a lone LF, each become one space: a row never spans two lines.
QString flattenLineBreaks(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

QString wrapInQuotes(QString value)
{
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

QList<Field> splitFields(const QString &line)
{
    QList<Field> fields;
    Field current;
    bool inQuotes = false;
    bool atFieldStart = true;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (inQuotes && i + 1 < n && line.at(i + 1) == u'"') {
                current.text += u'"';
                ++i;
            } else {
                if (atFieldStart)
                    current.quoted = true;
                inQuotes = !inQuotes;
            }
        } else if (c == u',' && !inQuotes) {
            fields.append(std::move(current));
            current = Field();
            atFieldStart = true;
            continue;
        } else {
            current.text += c;
        }
        atFieldStart = false;
    }
    fields.append(std::move(current));
    return fields;
}

QString joinTexts(const QList<Field> &fields, qsizetype from, qsizetype to)
{
    QStringList parts;
    for (qsizetype i = from; i < to; ++i)
        parts.append(fields.at(i).text);
    return parts.join(u',');
}

// Earlier versions wrote the handle, upload date, video id and label unquoted, so a comma in one
// of them split it. Display name, title and url (three quoted fields in a row) and the file name
// (the next quoted field) were always quoted, and the checksum never holds a comma: the overflow
// is put back into the handle, the video id (an upload date holds no comma) and the label.
std::optional<QStringList> repairLegacyRow(const QList<Field> &f)
{
    const qsizetype n = f.size();
    qsizetype display = -1;
    for (qsizetype i = 2; i + 2 < n; ++i) {
        if (f.at(i).quoted && f.at(i + 1).quoted && f.at(i + 2).quoted) {
            display = i;
            break;
        }
    }
    if (display < 0)
        return std::nullopt;
    qsizetype filename = -1;
    for (qsizetype i = display + 5; i < n; ++i) {
        if (f.at(i).quoted) {
            filename = i;
            break;
        }
    }
    if (filename < 0 || filename + 2 >= n)
        return std::nullopt;
    return QStringList{f.at(0).text,
                       joinTexts(f, 1, display),
                       f.at(display).text,
                       f.at(display + 1).text,
                       f.at(display + 2).text,
                       f.at(display + 3).text,
                       joinTexts(f, display + 4, filename),
                       f.at(filename).text,
                       joinTexts(f, filename + 1, n - 1),
                       f.at(n - 1).text};
}

QStringList texts(QList<Field> &&fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (Field &f : fields)
        out.append(std::move(f.text));
    return out;
}

} // namespace

QString masterLogPath()
{
    return Paths::appDataFolder() + u'/' + masterLogFileName;
}

void ensureReadme(const QString &folder)
{
    const QString path = folder + u'/' + readmeFileName;
    // Written again when a crash left it empty, so it need not wait for the disk (a first launch
    // writes it before the window appears).
    const QFileInfo existing(path);
    if (existing.exists() && existing.size() > 0)
        return;
    AtomicFile::writeUnsynced(path, readmeText().toUtf8());
}

namespace {
// What a spreadsheet may take for the start of a formula: the operators, and a tab or carriage
// return before one (some spreadsheets skip them). ASCII, so the bytes of a UTF-8 value are tested
// by the same list as the characters of a text.
constexpr std::string_view formulaStarts = "=+-@\t\r";

bool isFormulaStart(char16_t c)
{
    return c < 0x80 && formulaStarts.find(char(c)) != std::string_view::npos;
}

// Whether a stored value's first two characters are the guard's apostrophe and what it guards.
bool startsGuarded(char16_t first, char16_t second)
{
    return first == u'\'' && isFormulaStart(second);
}
} // namespace

QString formulaGuard(const QString &value)
{
    if (value.isEmpty())
        return value;
    if (isFormulaStart(value.front().unicode()))
        return u'\'' + value;
    return value;
}

QString unguard(QString stored)
{
    if (stored.size() >= 2 && startsGuarded(stored.at(0).unicode(), stored.at(1).unicode()))
        return stored.mid(1);
    return stored;
}

QString unguardFilename(QString stored)
{
    return unguard(std::move(stored));
}

QByteArrayView unguardUtf8(QByteArrayView stored)
{
    if (stored.size() >= 2 && startsGuarded(uchar(stored.at(0)), uchar(stored.at(1))))
        return stored.sliced(1);
    return stored;
}

QByteArrayView unguardFilenameUtf8(QByteArrayView stored)
{
    return unguardUtf8(stored);
}

QString csvQuote(const QString &value)
{
    const QString flat = flattenLineBreaks(value);
    QString kept;
    kept.reserve(flat.size());
    for (const QChar c : flat) {
        if (c.unicode() < 0x20 && c != u'\t')
            continue;
        kept += c;
    }
    return wrapInQuotes(kept);
}

QString encodeRaw(const QString &value)
{
    // Control characters other than line breaks stay: the value reads back as it was given.
    return needsQuoting(value) ? wrapInQuotes(flattenLineBreaks(value)) : value;
}

QString encodeGuarded(const QString &value)
{
    return encodeRaw(formulaGuard(value));
}

QString encodeGuardedQuoted(const QString &value)
{
    return csvQuote(formulaGuard(value));
}

QString formatRow(const LoggedRow &row)
{
    Q_ASSERT(row.fieldCount == columnCount);
    const QStringList values = row.fields();
    QStringList out;
    out.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        const QString &v = values.value(i);
        switch (static_cast<Column>(i)) {
        case Column::DisplayName:
        case Column::Title:
        case Column::Url:
        case Column::Filename:
            out.append(encodeGuardedQuoted(v));
            break;
        case Column::Username: // a page's own text, like the title
        case Column::ProjectTag:
            out.append(encodeGuarded(v));
            break;
        default:
            out.append(encodeRaw(v));
            break;
        }
    }
    return out.join(u',');
}

QString formatEditedRow(const LoggedRow &row)
{
    const QStringList fields = row.fields();
    QStringList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        switch (static_cast<Column>(i)) {
        case Column::DisplayName:
        case Column::Title:
        case Column::Url:
        case Column::Filename:
        case Column::ProjectTag:
            out.append(csvQuote(fields.at(i)));
            break;
        default:
            out.append(encodeRaw(fields.at(i)));
            break;
        }
    }
    return out.join(u',');
}

QStringList parseCSVLine(const QString &line)
{
    return texts(splitFields(line));
}

LoggedRow parseRow(const QString &line)
{
    return parseRow(line, LogColumns());
}

LoggedRow parseRow(const QString &line, const LogColumns &columns)
{
    return LoggedRow::fromFields(detail::rowFromFields(splitFields(line), columns));
}

QStringList detail::rowFromFields(QList<Field> fields, const LogColumns &columns)
{
    if (columns.repairsSplitRow(fields.size())) {
        if (auto repaired = repairLegacyRow(fields))
            return *repaired;
    }
    return texts(std::move(fields));
}

QString displayDate(const QString &stored)
{
    const QString head = stored.left(16);
    const QDate date = QDate::fromString(head.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(head.mid(11), QStringLiteral("HH:mm"));
    if (head.size() != 16 || head.at(10) != u' ' || !date.isValid() || !time.isValid())
        return head;
    return QDateTime(date, time, QTimeZone::utc()).toLocalTime().toString(kDateFormat);
}

QString detail::storedNow()
{
    return QDateTime::currentDateTimeUtc().toString(kDateFormat);
}

} // namespace CSVLogger
