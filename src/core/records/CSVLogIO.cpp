#include "CSVLogIO.h"

#include "CSVLogger.h"
#include "Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
