#include "MusicTagWriter.h"

#include "MediaProcessorRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace MusicTagWriter {

QStringList arguments(const MusicTagInfo &tags, const QString &input, const QString &output)
{
    QStringList args = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                        QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-i"), input,
                        QStringLiteral("-map"), QStringLiteral("0"),
                        QStringLiteral("-c"), QStringLiteral("copy")};
    const std::pair<const char *, QString> fields[] = {
        {"title", tags.title}, {"artist", tags.artist}, {"album", tags.album}, {"date", tags.year}};
    for (const auto &[key, value] : fields) {
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    }
    args << QStringLiteral("-y") << output;
    return args;
}

QString temporaryPathFor(const QString &path)
{
    const QFileInfo info(path);
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString name = QLatin1Char('.') + info.completeBaseName() + QStringLiteral(".tags-") + random;
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QLatin1Char('/') + name;
}

} // namespace MusicTagWriter

namespace {

// The tagged copy takes the original's place in one rename; it keeps the original's permissions,
// which the media processor's new file would not have.
void replaceOriginal(const QString &temporary, const QString &original)
{
    QFile::setPermissions(temporary, QFile::permissions(original));
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(original).constData()) != 0)
        QFile::remove(temporary);
}

} // namespace

QFuture<void> writeID3Tags(const MusicTagInfo &tags, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QtFuture::makeReadyFuture();

    const QString original = info.absoluteFilePath();
    const QString temporary = MusicTagWriter::temporaryPathFor(original);
    return MediaProcessorRun::succeeded(MusicTagWriter::arguments(tags, original, temporary), MusicTagWriter::timeLimit)
        .then([original, temporary](bool written) {
            if (written)
                replaceOriginal(temporary, original);
            else
                QFile::remove(temporary);
        });
}
