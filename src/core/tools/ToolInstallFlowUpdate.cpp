/*
 * Brings the managed tools up to date by comparing the installed version, cached or printed by the
 * tool, with the latest release's tag, and downloads only when they differ. If the engine's tag
 * cannot be read, a verified copy is downloaded beside the installed one and asked for its own
 * version. ffmpeg has no such second route: a check that cannot be made leaves it as it is and
 * counts as success. Outcomes go back to engineStage() and ffmpegStage(), which log the failures
 * and let the flow go on.
 */
#include "ToolInstallFlow.h"

#include "ProcessLaunchError.h"
#include "ProcessRunner.h"
#include "ToolLocator.h"
#include "ToolNames.h"
#include "ToolReleases.h"
#include "VettedDownloadSession.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Lets the "Latest available" line be read before the next one replaces it.
constexpr int kReadingPauseMs = 400;

const QString kArrow = QStringLiteral(" \u2192 ");
// The flow keeps the window waiting; a tool that hangs on "--version" must not hold it forever.
constexpr std::chrono::seconds kProbeTimeLimit{60};

// What a tool printed on its standard output, line by line, or why it could not start.
struct ProbeLines
{
    QStringList lines;
    QString startError; // non-empty when the tool could not be started
};

// Runs the tool through a process runner that lives on the context's thread; the lines arrive
// there too, so they need no lock.
QFuture<ProbeLines> probeLines(QObject *context, const QString &path, const QStringList &arguments)
{
    // Parented to the context, so the runner goes with it if the flow is destroyed before either
    // continuation below has run.
    auto *runner = new ProcessRunner(context);
    runner->setTimeLimit(kProbeTimeLimit);
    // Shared because the line callback and the continuation both use the list after this function
    // has returned.
    auto lines = std::make_shared<QStringList>();
    return runner
        ->run(path, arguments, {}, [lines](const QString &line) { lines->append(line); }, [](const QString &) {})
        .then(context,
              [runner, lines](int) {
                  // The run's integer result is ignored, so callers judge a probe by the lines it
                  // printed. deleteLater() leaves the deletion to the event loop, in case the
                  // runner is still at work further up the stack.
                  runner->deleteLater();
                  return ProbeLines{*lines, {}};
              })
        .onFailed(context, [runner](const ProcessLaunchError &error) {
            // A launch failure skips the continuation above, so only one of the two schedules the
            // runner's deletion. The error becomes plain data, and callers need no exception
            // handling for it.
            runner->deleteLater();
            return ProbeLines{{}, error.message()};
        });
}

// The engine's "--version": the last line, trimmed.
QString lastTrimmedLine(const QStringList &lines)
{
    // Taking the last line passes over notices printed before the version: "some notice", "1.2 "
    // gives "1.2". The check for an empty list is needed because last() requires an element.
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The media processor's "-version": the word after "version" on the last line that names it.
QString ffmpegVersionFromLines(const QStringList &lines)
{
    QString version;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("ffmpeg version")))
            continue;
        const QStringList pieces = line.split(QLatin1Char(' '));
        const qsizetype at = pieces.indexOf(QStringLiteral("version"));
        if (at >= 0 && at + 1 < pieces.size())
            version = pieces.at(at + 1);
    }
    return version;
}

// Lies in the tool folder beside the managed engine, so the later rename stays within one file
// system. The name differs from the managed one, so the locator does not pick the candidate up as
// the engine.
QString temporaryEnginePath()
{
    return ToolLocator::binDir() + QStringLiteral("/yt-dlp-new");
}

} // namespace

QFuture<StepOutcome> ToolInstallFlow::updateYtdlp()
{
    const QString cached = ToolLocator::cachedVersion(ToolNames::engine);
    // A cached version spares running the tool. It is wrapped as a single printed line, so both
    // sources take the same path below.
    QFuture<ProbeLines> probe = cached.isEmpty()
        ? probeLines(this, ToolLocator::managedYtdlpPath(), {QStringLiteral("--ignore-config"), QStringLiteral("--version")})
        : QtFuture::makeReadyFuture(ProbeLines{{cached}, {}});
    return probe
        .then(this,
              [this](const ProbeLines &probed) {
                  // Reached only when nothing was cached and the engine would not start;
                  // engineStage() logs the reason and goes on to ffmpeg.
                  if (!probed.startError.isEmpty())
                      return QtFuture::makeReadyFuture(StepOutcome::failure(probed.startError));
                  const QString current = lastTrimmedLine(probed.lines);
                  log(QStringLiteral("yt-dlp version: ") + current);
                  // An empty version is not cached, so the next flow asks the tool again.
                  if (!current.isEmpty())
                      ToolLocator::cacheVersion(current, ToolNames::engine);
                  return checkLatestYtdlpVersion()
                      .then(this,
                            [this, current](const QString &latest) {
                                // An empty tag means that the latest version is unknown, not that
                                // there is none, so the engine itself is downloaded to find out.
                                if (latest.isEmpty())
                                    return compareDownloadedEngine(current);
                                log(QStringLiteral("Latest available: ") + latest);
                                return pause(kReadingPauseMs)
                                    .then(this, [this, current, latest] { return replaceEngine(current, latest); })
                                    .unwrap();
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<StepOutcome> ToolInstallFlow::replaceEngine(const QString &current, const QString &latest)
{
    // Versions are tested for equality, not for order: any tag that differs from the installed
    // version is downloaded. An empty current version differs too, since the caller passes only a
    // non-empty latest one.
    if (latest == current) {
        log(QStringLiteral("You're already up to date!"));
        return QtFuture::makeReadyFuture(StepOutcome::success());
    }
    log(QStringLiteral("Downloading update..."));
    return fetchVerifiedEngine(ToolLocator::managedYtdlpPath()).then(this, [this, current, latest](const StepOutcome &outcome) {
        if (!outcome.ok())
            return outcome;
        // The tag is cached without running the new engine. The next flow compares this same text
        // with the tag then published, and an unchanged release ends at "already up to date". A
        // failed download returns earlier and keeps the old entry.
        ToolLocator::cacheVersion(latest, ToolNames::engine);
        log(QStringLiteral("Updated! ") + current + kArrow + latest);
        return outcome;
    });
}

QFuture<StepOutcome> ToolInstallFlow::compareDownloadedEngine(const QString &current)
{
    log(QStringLiteral("Couldn't check latest version. Downloading to compare..."));
    const QString candidate = temporaryEnginePath();
    return fetchVerifiedEngine(candidate)
        .then(this,
              [this, candidate, current](const StepOutcome &fetched) {
                  if (!fetched.ok())
                      return QtFuture::makeReadyFuture(fetched);
                  // The candidate can be run here because fetchVerifiedEngine() has already
                  // matched its digest and made it executable. The installed engine is untouched
                  // until the rename below.
                  return probeLines(this, candidate, {QStringLiteral("--ignore-config"), QStringLiteral("--version")})
                      .then(this,
                            [this, candidate, current](const ProbeLines &probed) {
                                if (!probed.startError.isEmpty())
                                    return QtFuture::makeReadyFuture(StepOutcome::failure(probed.startError));
                                const QString downloaded = lastTrimmedLine(probed.lines);
                                log(QStringLiteral("Latest available: ") + downloaded);
                                return pause(kReadingPauseMs)
                                    .then(this, [this, candidate, current, downloaded] {
                                        // A candidate that printed nothing gives no version to
                                        // compare, so the installed engine is kept, just as when
                                        // the versions are equal.
                                        if (downloaded.isEmpty() || downloaded == current) {
                                            QFile::remove(candidate);
                                            log(QStringLiteral("You're already up to date!"));
                                            return StepOutcome::success();
                                        }
                                        // Replaces the old engine in one step, so the managed path
                                        // is never empty. If it fails, the old engine, its pin and
                                        // its cached version all stay.
                                        if (std::rename(QFile::encodeName(candidate).constData(),
                                                        QFile::encodeName(ToolLocator::managedYtdlpPath()).constData())
                                            != 0) {
                                            return StepOutcome::failure(
                                                QStringLiteral("Could not replace yt-dlp: ")
                                                + QString::fromLocal8Bit(std::strerror(errno)));
                                        }
                                        // Must follow the rename: storeHash() hashes whatever is
                                        // at the managed path, which before it would be the old
                                        // engine.
                                        ToolLocator::storeHash(ToolNames::engine);
                                        ToolLocator::cacheVersion(downloaded, ToolNames::engine);
                                        log(QStringLiteral("Updated! ") + current + kArrow + downloaded);
                                        return StepOutcome::success();
                                    });
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<StepOutcome> ToolInstallFlow::updateFFmpeg()
{
    const QString cached = ToolLocator::cachedVersion(ToolNames::ffmpeg);
    // A start failure is not told apart here: it yields no lines, hence an empty version, which is
    // logged as "unknown" and ends the check below. The parsing step needs no context because it
    // touches nothing of the flow.
    QFuture<QString> installed = cached.isEmpty()
        ? probeLines(this, ToolLocator::managedFFmpegPath(), {QStringLiteral("-version")})
              .then([](const ProbeLines &probed) { return ffmpegVersionFromLines(probed.lines); })
        : QtFuture::makeReadyFuture(cached);
    return installed
        .then(this,
              [this](const QString &current) {
                  log(QStringLiteral("ffmpeg version: ") + (current.isEmpty() ? QStringLiteral("unknown") : current));
                  if (!current.isEmpty())
                      ToolLocator::cacheVersion(current, ToolNames::ffmpeg);
                  // The shortened form serves only the comparison with the release tag; the log
                  // and the cache keep the full text.
                  const QString shortCurrent = ToolReleases::shortVersion(current);
                  return checkLatestFFmpegVersion()
                      .then(this,
                            [this, current, shortCurrent](const QString &latest) {
                                // With either side unknown there is nothing to compare. This is a
                                // success because the installed ffmpeg can still be used.
                                if (latest.isEmpty() || shortCurrent.isEmpty()) {
                                    log(QStringLiteral("ffmpeg is installed. Couldn't check for updates."));
                                    return QtFuture::makeReadyFuture(StepOutcome::success());
                                }
                                if (latest == shortCurrent) {
                                    log(QStringLiteral("ffmpeg is up to date."));
                                    return QtFuture::makeReadyFuture(StepOutcome::success());
                                }
                                log(QStringLiteral("Newer ffmpeg available: ") + latest + QStringLiteral(". Downloading..."));
                                // installFFmpeg() requests the release description again to find
                                // its assets, then places and pins the new copy over the managed
                                // one.
                                return installFFmpeg().then(this, [this, current, latest](const StepOutcome &outcome) {
                                    if (!outcome.ok())
                                        return outcome;
                                    // From here on the cache holds the tag rather than the text
                                    // ffmpeg prints, and the next flow shortens it like any other
                                    // version before comparing.
                                    ToolLocator::cacheVersion(latest, ToolNames::ffmpeg);
                                    log(QStringLiteral("ffmpeg updated! ") + current + kArrow + latest);
                                    return outcome;
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

// An empty string stands for every failure, with no reason attached; updateYtdlp() answers it with
// the comparison download.
QFuture<QString> ToolInstallFlow::checkLatestYtdlpVersion()
{
    return VettedDownloadSession::shared().get(ToolReleases::engineReleaseApiUrl()).then([](const FetchResult &release) {
        if (release.transferFailed() || release.status != 200)
            return QString();
        return ToolReleases::tagName(release.body);
    });
}

QFuture<QString> ToolInstallFlow::checkLatestFFmpegVersion()
{
    // The tag goes through withoutLeadingV() because updateFFmpeg() compares it with the shortened
    // version for exact equality.
    return VettedDownloadSession::shared().get(ToolReleases::ffmpegReleaseApiUrl()).then([](const FetchResult &release) {
        return release.transferFailed() ? QString() : ToolReleases::withoutLeadingV(ToolReleases::tagName(release.body));
    });
}
