#include "CSVLogIO.h"

#include "CSVLogger.h"
#include "Library.h"
#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace CSVLogger::detail {

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readUtf8(const QString &path)
{
    const auto bytes = readBytes(path);
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

bool writeAtomically(const QString &path, const QByteArray &bytes,
                     std::optional<QFileDevice::Permissions> permissions)
{
    return AtomicFile::write(path, bytes, permissions);
}

std::optional<QByteArray> findLoggedRow(const QByteArray &logBytes, const QString &key, const QString &filename)
{
    if (key.isEmpty())
        return std::nullopt;
    // A quote is stored doubled, so only the part before the first one is sure to appear as is.
    const QByteArray needle = key.left(key.indexOf(u'"')).toUtf8();
    if (!logBytes.contains(needle))
        return std::nullopt;
    // As appended (with the formula guard), or as a row edit wrote it (without).
    const QString guardedName = parseCSVLine(encodeGuardedQuoted(filename)).value(0).trimmed();
    const QString plainName = parseCSVLine(csvQuote(filename)).value(0).trimmed();
    QList<QByteArray> lines = logBytes.split('\n');
    // Every row ends with a line feed; a last piece without one is a row cut short (or nothing).
    lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (!line.contains(needle) || (i == 0 && line.startsWith("download_date")))
            continue;
        const auto text = decodeUtf8(line);
        if (!text)
            continue;
        const QStringList fields = parseRow(text->trimmed());
        if (rowVideoId(fields) != key || fields.size() <= columnIndex(Column::Filename))
            continue;
        const QString name = fields.at(columnIndex(Column::Filename)).trimmed();
        if (name == guardedName || name == plainName)
            return line;
    }
    return std::nullopt;
}

AppendOutcome appendRows(const QString &path, const QByteArray &rows, QFileDevice::Permissions createMode)
{
    return LineAppend::append(path, rows, createMode, QByteArrayView(header.data(), header.size()));
}

void noteLogChanged()
{
    Library::current().noteLogChanged();
}

QString rowVideoId(const QStringList &fields)
{
    return fields.size() > columnIndex(Column::VideoId) ? fields.at(columnIndex(Column::VideoId)).trimmed() : QString();
}

} // namespace CSVLogger::detail
