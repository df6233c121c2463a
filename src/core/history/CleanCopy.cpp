/*
 * Runs ffmpeg to write a stream copy under a partial name, then renames it over the destination.
 * The process runner lives until its future settles, and both ways of settling release it.
 */
#include "core/history/CleanCopy.h"

#include "core/history/ProxyArguments.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessLaunchError.h"
#include "core/tools/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace CleanCopy {

QString proposedName(const QString &sourceFile)
{
    const QFileInfo info(sourceFile);
    // Only the last extension is split off: "a.b.mp4" gives "a.b_clean.mp4".
    return info.completeBaseName() + QStringLiteral("_clean.") + info.suffix();
}

QStringList arguments(const QString &source, const QString &output)
{
    // "-y" overwrites a partial file left by an earlier run instead of asking.
    return {QStringLiteral("-y"),           QStringLiteral("-i"), source, QStringLiteral("-map_metadata"),
            QStringLiteral("-1"),           QStringLiteral("-c"), QStringLiteral("copy"), output};
}

QFuture<bool> write(const QString &source, const QString &destination)
{
    QString ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (ffmpeg.isEmpty())
        ffmpeg = QDir(BinaryManager::binDir()).filePath(QStringLiteral("ffmpeg"));
    const QString partial = ProxyArguments::partialPath(destination);
    auto *runner = new ProcessRunner;
    // Neither stream is looked at; the runner still drains both.
    const auto ignore = [](const QString &) {};
    return runner->run(ffmpeg, arguments(source, partial), {}, ignore, ignore)
        .then(runner,
              [runner, partial, destination](int status) {
                  runner->deleteLater();
                  // The rename is tried only after exit status 0. On POSIX systems std::rename
                  // replaces an existing destination in one step, where QFile::rename would
                  // refuse.
                  const bool done = status == 0
                      && std::rename(QFile::encodeName(partial).constData(),
                                     QFile::encodeName(destination).constData())
                          == 0;
                  if (!done)
                      QFile::remove(partial);
                  return done;
              })
        .onFailed(runner, [runner](const ProcessLaunchError &) {
            // A failed launch skips the continuation above, so the runner is released here
            // instead.
            runner->deleteLater();
            return false;
        });
}

} // namespace CleanCopy
