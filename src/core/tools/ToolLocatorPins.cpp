#include "ToolLocator.h"

#include "FileDigest.h"
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// The pin's text, or a null string when the pin is missing or is not UTF-8.
QString readPin(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return {};
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

} // namespace

QString ToolLocator::pinPath(const QString &tool)
{
    return hashDir() + QLatin1Char('/') + tool + QStringLiteral(".sha256");
}

void ToolLocator::storeHash(const QString &tool, const QString &path)
{
    QDir().mkpath(hashDir());
    const QString digest = FileDigest::sha256Hex(path.isEmpty() ? binDir() + QLatin1Char('/') + tool : path);
    if (digest.isEmpty())
        return;
    AtomicFile::write(pinPath(tool), digest.toUtf8());
}

bool ToolLocator::verifyIntegrity(const QString &tool) const
{
    QString file;
    if (tool == QLatin1String("ffmpeg")) {
        file = ffmpegToRun();
    } else {
        file = binDir() + QLatin1Char('/') + tool;
        // Without a managed engine the system's runs; like the system FFmpeg it is the user's
        // to keep and is never read.
        if (!isExecutableFile(file) && tool == QLatin1String("yt-dlp"))
            return isExecutableFile(systemYtdlpPath());
    }
    if (!isExecutableFile(file))
        return false;
    if (!file.startsWith(binDir() + QLatin1Char('/')))
        return true;

    const QString pinned = readPin(pinPath(tool));
    if (pinned.isNull()) {
        storeHash(tool, file);
        return true;
    }
    const QString digest = FileDigest::sha256Hex(file);
    return !digest.isEmpty() && digest == pinned.trimmed();
}
