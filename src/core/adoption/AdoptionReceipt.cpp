#include "core/adoption/AdoptionReceipt.h"

#include "core/records/CSVLogger.h"
#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

namespace AdoptionReceipt {

namespace {

// A file name or a reason may start like a formula: the cell is guarded as every CSV cell the
// application writes.
QString quoted(const QString &field)
{
    QString doubled = CSVLogger::formulaGuard(field);
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

QByteArray text(const QList<Row> &rows)
{
    QStringList lines{QString(header)};
    for (const Row &row : rows)
        lines << QStringList{quoted(row.filename), quoted(row.status), quoted(row.type),
                             quoted(row.reason)}
                     .join(QLatin1Char(','));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QString fileName(const QDateTime &at, int copy)
{
    const QString stamp = QLocale::c().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString suffix = copy > 1 ? QStringLiteral("-%1").arg(copy) : QString();
    return QStringLiteral("adopt_receipt_") + stamp + suffix + QStringLiteral(".csv");
}

std::optional<QString> write(const QString &libraryFolder, const QList<Row> &rows, const QDateTime &at)
{
    const QString folder = Library::dataFolderOf(libraryFolder) + QLatin1Char('/') + folderName;
    QDir().mkpath(folder);

    // The whole text goes to a temporary file first; it then takes a name that no file holds yet
    // through a hard link, which fails rather than replaces, so a reader never sees half a receipt
    // and an earlier receipt of the same second stays.
    QTemporaryFile temporary(folder + QStringLiteral("/.adopt_receipt_XXXXXX"));
    if (!temporary.open())
        return std::nullopt;
    const QByteArray bytes = text(rows);
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return std::nullopt;
    temporary.close();
    for (int copy = 1; copy < 1000; ++copy) {
        const QString target = folder + QLatin1Char('/') + fileName(at, copy);
        if (QFile::exists(target))
            continue;
        if (::link(QFile::encodeName(temporary.fileName()).constData(),
                   QFile::encodeName(target).constData()) == 0)
            return target;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace AdoptionReceipt
