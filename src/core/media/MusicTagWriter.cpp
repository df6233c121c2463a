#include "MusicTagWriter.h"

#include "tools/BinaryManager.h"
#include "tools/ProcessRunner.h"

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
    const QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    const QFileInfo info(path);
    if (ffmpeg.isEmpty() || !info.isFile())
        return QtFuture::makeReadyFuture();

    const QString original = info.absoluteFilePath();
    const QString temporary = MusicTagWriter::temporaryPathFor(original);
    auto *runner = new ProcessRunner;
    runner->setTimeLimit(MusicTagWriter::timeLimit);
    return runner
        ->run(ffmpeg, MusicTagWriter::arguments(tags, original, temporary), {}, {}, {})
        .then(runner, [runner, original, temporary](int status) {
            if (status == 0 && !runner->timedOut())
                replaceOriginal(temporary, original);
            else
                QFile::remove(temporary);
            runner->deleteLater();
        })
        .onFailed(runner, [runner, temporary] {
            QFile::remove(temporary);
            runner->deleteLater();
        });
}
