/*
 * Runs the flow that installs or updates the two tools: the engine first, then ffmpeg, as a chain
 * of futures. Each stage chooses between updating a managed copy and installing a fresh one, and
 * the ffmpeg stage also accepts a copy found outside the tool folder. A download fetches the
 * published checksum before the binary, then hashes, writes and pins the file on a worker thread.
 * Continuations that touch the flow's state are bound to this object, so they run on its thread.
 * An engine that cannot be installed ends the flow early, while an ffmpeg failure is only logged.
 */
#include "ToolInstallFlow.h"

#include "FileDigest.h"
#include "ToolLocator.h"
#include "ToolNames.h"
#include "ToolReleases.h"
#include "VettedDownloadSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The pause before "All done!", so the last step's line can be read.
constexpr int kClosingPauseMs = 300;


// A continuation must return one type on all its paths. Wrapping an early result in a finished
// future lets it stand beside the paths that start real work, and unwrap() then flattens both
// alike.
QFuture<StepOutcome> ready(const StepOutcome &outcome)
{
    return QtFuture::makeReadyFuture(outcome);
}

// Writes the verified bytes beside the destination, makes them executable and renames them over
// it in one step: the working copy stays until its replacement is complete.
StepOutcome placeExecutable(const QByteArray &body, const QString &destination)
{
    // The partial file sits in the destination's own folder, because rename() replaces a file in
    // one step only within one file system.
    const QString partial = destination + QStringLiteral(".partial");
    QFile file(partial);
    const auto fail = [&](const QString &why) {
        const StepOutcome outcome = StepOutcome::failure(
            QStringLiteral("Could not write %1: %2").arg(QFileInfo(destination).fileName(), why));
        file.close();
        QFile::remove(partial);
        return outcome;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    // Writes are buffered, so a full disk may show only at the flush; without it a truncated file
    // could be renamed into place.
    if (file.write(body) != body.size() || !file.flush())
        return fail(file.errorString());
    const QFileDevice::Permissions mode0755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The mode is set before the rename, so the destination never holds a copy that cannot be run
    // yet.
    if (!file.setPermissions(mode0755))
        return fail(file.errorString());
    file.close();
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return StepOutcome::success();
}

// Nothing downloaded is written, made executable or run before its digest matches the published one.
StepOutcome verifyAndPlace(const QByteArray &body, const QString &expected, const QString &destination,
                           const QString &tool)
{
    // The comparison is exact, letter case included, so the expected digest must be written the
    // way sha256Hex() writes it. On a mismatch nothing has touched the disk and the working copy
    // stays as it was.
    if (FileDigest::sha256Hex(body) != expected)
        return StepOutcome::failure(
            AppError::installFailed(tool + QStringLiteral(" checksum mismatch -- download may be corrupted")));
    return placeExecutable(body, destination);
}

} // namespace

QFuture<void> ToolInstallFlow::installOrUpdate()
{
    // This check and the setInstalling() below both happen on the GUI thread with no wait between
    // them, so two calls cannot both get past it.
    if (m_isInstalling)
        return m_flow;
    setInstalling(true);
    clearLog();
    setShowUpdateResult(false);
    // The flag above covers this instance only; the lock covers the other instances. A refused
    // flow still goes through finishUpdate(), because it has already been marked as installing.
    if (!acquireFlowLock()) {
        log(QStringLiteral("Another tool install or update is running -- try again when it has finished."));
        finishUpdate();
        return m_flow = QtFuture::makeReadyFuture();
    }
    // Set only once the lock is really taken, so a refused flow does not claim a lock that another
    // instance holds.
    m_holdsFlowLock = true;
    return m_flow = runFlow();
}

QFuture<void> ToolInstallFlow::runFlow()
{
    QDir().mkpath(ToolLocator::binDir());
    const QString library = m_libraryFolder ? m_libraryFolder() : QString();
    // isSymLink() looks at the path itself rather than at its target, and it has to come before
    // mkpath(), which would accept a link to an existing folder. An empty path is no link and
    // merely skips the folder's creation.
    if (QFileInfo(library).isSymLink()) {
        log(QStringLiteral("Output directory is a symlink -- refusing to use it."));
        finishUpdate();
        return QtFuture::makeReadyFuture();
    }
    if (!library.isEmpty())
        QDir().mkpath(library);

    return engineStage()
        .then(this,
              [this](bool goOn) {
                  // False comes only from a failed engine install. The flow then ends without
                  // trying ffmpeg, and the phase stays where engineStage() left it.
                  if (!goOn) {
                      finishUpdate();
                      return QtFuture::makeReadyFuture();
                  }
                  // ffmpegStage() yields no result, so the closing lines follow whether ffmpeg was
                  // installed, updated, detected or failed.
                  return ffmpegStage()
                      .then(this, [this] { return pause(kClosingPauseMs); })
                      .unwrap()
                      .then(this, [this] {
                          log(QStringLiteral("All done!"));
                          // ffmpegStage() may have set Offline just before; overwriting it with
                          // Done would hide that ffmpeg is missing for want of a connection.
                          if (m_installPhase != InstallPhase::Offline)
                              setInstallPhase(InstallPhase::Done);
                          finishUpdate();
                      });
              })
        .unwrap();
}

QFuture<bool> ToolInstallFlow::engineStage()
{
    // Only the managed copy counts here. A machine that has just the system's yt-dlp still gets a
    // managed one.
    if (ToolLocator::isExecutableFile(ToolLocator::managedYtdlpPath())) {
        log(QStringLiteral("Checking yt-dlp version..."));
        return updateYtdlp().then(this, [this](const StepOutcome &outcome) {
            if (!outcome.ok())
                log(QStringLiteral("Couldn't check for yt-dlp updates: ") + outcome.error);
            // A failed update does not stop the flow, since an engine was already in place before
            // it. Only a failed first install returns false.
            return true;
        });
    }
    setInstallPhase(InstallPhase::Ytdlp);
    log(QStringLiteral("installing yt-dlp..."));
    return installYtdlp()
        .then(this,
              [this](const StepOutcome &outcome) {
                  if (!outcome.ok()) {
                      if (outcome.offline)
                          setInstallPhase(InstallPhase::Offline);
                      log(QStringLiteral("Couldn't install yt-dlp: ") + outcome.error);
                      return QtFuture::makeReadyFuture(false);
                  }
                  // The probe's result is ignored: the install counts as done even when no version
                  // could be read.
                  return probeAndCacheVersion(ToolNames::engine).then(this, [this](const QString &) {
                      log(QStringLiteral("yt-dlp installed!"));
                      return true;
                  });
              })
        .unwrap();
}

QFuture<void> ToolInstallFlow::ffmpegStage()
{
    const QString resolved = m_locator.resolvedFFmpegPath();
    // The locator prefers a system copy to the managed one, and such a copy is only probed, never
    // updated. The slash keeps a sibling folder from matching: with a tool folder "/x/bin", the
    // path "/x/binary/ffmpeg" does not count as managed.
    if (!resolved.isEmpty() && !resolved.startsWith(ToolLocator::binDir() + QLatin1Char('/'))) {
        return probeAndCacheVersion(ToolNames::ffmpeg, resolved).then(this, [this, resolved](const QString &) {
            log(QStringLiteral("ffmpeg detected at ") + resolved);
        });
    }
    if (ToolLocator::isExecutableFile(ToolLocator::managedFFmpegPath())) {
        log(QStringLiteral("Checking ffmpeg version..."));
        return updateFFmpeg().then(this, [this](const StepOutcome &outcome) {
            if (!outcome.ok())
                log(QStringLiteral("Couldn't check for ffmpeg updates: ") + outcome.error);
        });
    }
    setInstallPhase(InstallPhase::FFmpeg);
    log(QStringLiteral("Installing ffmpeg..."));
    return installFFmpeg()
        .then(this,
              [this](const StepOutcome &outcome) {
                  if (outcome.ok()) {
                      return probeAndCacheVersion(ToolNames::ffmpeg, ToolLocator::managedFFmpegPath())
                          .then(this, [this](const QString &) { log(QStringLiteral("ffmpeg installed!")); });
                  }
                  if (outcome.offline)
                      setInstallPhase(InstallPhase::Offline);
                  log(QStringLiteral("Couldn't install ffmpeg automatically: ") + outcome.error);
                  log(QStringLiteral("Alternatively, run: sudo apt install ffmpeg"));
                  return QtFuture::makeReadyFuture();
              })
        .unwrap();
}

QFuture<StepOutcome> ToolInstallFlow::installYtdlp()
{
    return fetchVerifiedEngine(ToolLocator::managedYtdlpPath());
}

// Shared by the first install, the update and the download made only for comparison; the
// destination tells them apart. The checksum list comes first, so without a usable digest the
// binary is not requested at all.
QFuture<StepOutcome> ToolInstallFlow::fetchVerifiedEngine(const QString &destination)
{
    VettedDownloadSession &session = VettedDownloadSession::shared();
    return session.get(ToolReleases::engineChecksumListUrl())
        .then(this,
              [this, destination, &session](const FetchResult &sums) {
                  if (sums.transferFailed())
                      return ready(StepOutcome::failure(sums));
                  // A reply other than 200 is treated like a list without the asset: both leave
                  // the digest empty and end in the same error.
                  const QString expected = sums.status == 200
                      ? ToolReleases::checksumFor(sums.body, ToolReleases::engineAssetName())
                      : QString();
                  if (expected.isEmpty())
                      return ready(StepOutcome::failure(
                          AppError::installFailed(QStringLiteral("Could not read yt-dlp checksum"))));
                  return session.get(ToolReleases::engineBinaryUrl())
                      .then(this,
                            [destination, expected](const FetchResult &binary) {
                                if (binary.transferFailed())
                                    return ready(StepOutcome::failure(binary));
                                if (binary.status != 200)
                                    return ready(StepOutcome::failure(AppError::downloadFailed(
                                        QStringLiteral("Could not download yt-dlp (HTTP %1)").arg(binary.status))));
                                // Hashing and writing a whole binary would block the windows, so
                                // it runs on a worker. The lambda holds its own copies and not the
                                // flow, so it does not depend on the flow's lifetime.
                                return QtConcurrent::run([body = binary.body, expected, destination] {
                                    StepOutcome outcome = verifyAndPlace(body, expected, destination, ToolNames::engine);
                                    // storeHash() reads the managed path from disk, so it must
                                    // follow the placing. For a comparison download that path
                                    // still holds the old engine; compareDownloadedEngine() pins
                                    // the new one after its own rename.
                                    if (outcome.ok() && destination == ToolLocator::managedYtdlpPath())
                                        ToolLocator::storeHash(ToolNames::engine);
                                    return outcome;
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

// Serves both the first install and updateFFmpeg(). It makes three requests in turn, as the
// release description names the addresses of the checksum and the binary.
QFuture<StepOutcome> ToolInstallFlow::installFFmpeg()
{
    log(QStringLiteral("Fetching ffmpeg release info..."));
    VettedDownloadSession &session = VettedDownloadSession::shared();
    return session.get(ToolReleases::ffmpegReleaseApiUrl())
        .then(this,
              [this, &session](const FetchResult &release) {
                  if (release.transferFailed())
                      return ready(StepOutcome::failure(release));
                  const auto assets = ToolReleases::ffmpegAssets(release.body);
                  if (const AppError *error = std::get_if<AppError>(&assets))
                      return ready(StepOutcome::failure(*error));
                  // Copied out of the variant because the later continuations run after this one
                  // has returned and its locals are gone.
                  const ToolReleases::FFmpegAssets found = std::get<ToolReleases::FFmpegAssets>(assets);
                  return session.get(found.checksum)
                      .then(this,
                            [this, &session, found](const FetchResult &sum) {
                                if (sum.transferFailed())
                                    return ready(StepOutcome::failure(sum));
                                QStringDecoder decoder(QStringDecoder::Utf8);
                                // The whole trimmed file is taken as the digest, whereas the
                                // engine's digest is looked up in a list by asset name. hasError()
                                // is asked afterwards because the decoder does its work only when
                                // its result becomes a QString.
                                const QString expected = QString(decoder(sum.body)).trimmed();
                                if (decoder.hasError() || expected.isEmpty())
                                    return ready(StepOutcome::failure(
                                        AppError::installFailed(QStringLiteral("Could not read ffmpeg checksum"))));
                                log(QStringLiteral("Downloading ffmpeg..."));
                                return session.get(found.binary)
                                    .then(this,
                                          [expected](const FetchResult &binary) {
                                              if (binary.transferFailed())
                                                  return ready(StepOutcome::failure(binary));
                                              // The body is compared with the digest whatever the
                                              // reply's status was, so an error page ends as a
                                              // checksum mismatch and is not written.
                                              return QtConcurrent::run([body = binary.body, expected] {
                                                  StepOutcome outcome =
                                                      verifyAndPlace(body, expected, ToolLocator::managedFFmpegPath(), ToolNames::ffmpeg);
                                                  if (outcome.ok())
                                                      ToolLocator::storeHash(ToolNames::ffmpeg);
                                                  return outcome;
                                              });
                                          })
                                    .unwrap();
                            })
                      .unwrap();
              })
        .unwrap();
}
