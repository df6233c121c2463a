#include "core/media/MetadataDump.h"

#include "core/tools/ProcessRunner.h"

#include <QFileInfo>

namespace MetadataDump {

QStringList arguments(const QString &path)
{
    return {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
            QStringLiteral("-i"), path,
            QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-y"), QStringLiteral("pipe:1")};
}

QString run(const QString &ffmpegPath, const QString &path, std::chrono::milliseconds limit)
{
    QString output;
    ProcessRunner runner;
    runner.setTimeLimit(limit);
    try {
        // The runner hands over every line before it returns, so the text is complete here.
        // An absolute path is never taken for an option or a protocol.
        runner.runBlocking(ffmpegPath, arguments(QFileInfo(path).absoluteFilePath()), {},
                           [&output](const QString &line) { output += line + QLatin1Char('\n'); }, {});
    } catch (...) {
        return {};
    }
    return runner.timedOut() ? QString() : output;
}

} // namespace MetadataDump
