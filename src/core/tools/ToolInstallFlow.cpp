/*
 * Installs or updates the yt-dlp and ffmpeg copies the application manages, one flow at a time, as
 * a chain of futures that never blocks the calling thread on a child process or a download.
 * installOrUpdate takes the application-wide lock and runFlow goes through the engine stage, then
 * the ffmpeg stage; each stage picks between a fresh install and an update check. Downloads pass
 * through verifyAndPlace, which compares the digest before anything reaches the disk. Steps report
 * a StepOutcome, which the stages turn into log lines and a phase. Every way out of runFlow calls
 * finishUpdate, which gives back the lock and ends the future callers hold.
 */
#include "core/tools/ToolInstallFlow.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/WorkPool.h"
#include "core/tools/FileDigest.h"
#include "core/tools/ProcessLaunchError.h"
#include "core/tools/ProcessRunner.h"
#include "core/tools/ToolLocator.h"
#include "core/tools/ToolNames.h"
#include "core/tools/ToolReleases.h"
#include "core/tools/VettedDownloadSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Two flows would write the same tools, pins and cached versions, so the whole application runs
// one at a time, whichever window started it.
std::atomic<bool> g_flowRunning{false};

} // namespace

// Construction starts nothing. The libraryFolder callback is kept and asked again by every flow,
// so a changed folder takes effect at the next run.
ToolInstallFlow::ToolInstallFlow(const ToolLocator &locator, Defaults &settings, LibraryFolder libraryFolder,
                                 QObject *parent)
    : QObject(parent)
    , m_locator(locator)
    , m_settings(settings)
    , m_libraryFolder(std::move(libraryFolder))
{
}

// Continuations bound to this object do not run once it is destroyed, so finishUpdate would never
// be reached for a flow in progress. Without the release here the lock would stay taken and refuse
// each later flow until the application restarts.
ToolInstallFlow::~ToolInstallFlow()
{
    if (m_holdsFlowLock)
        releaseFlowLock();
}

// Like the two setters below, stores the value before emitting, so a slot that reads the property
// sees the new state, and stays silent when nothing changes.
void ToolInstallFlow::setInstallPhase(InstallPhase phase)
{
    if (m_installPhase == phase)
        return;
    m_installPhase = phase;
    Q_EMIT installPhaseChanged(phase);
}

void ToolInstallFlow::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    Q_EMIT isInstallingChanged(installing);
}

void ToolInstallFlow::setShowUpdateResult(bool shown)
{
    if (m_showUpdateResult == shown)
        return;
    m_showUpdateResult = shown;
    Q_EMIT showUpdateResultChanged(shown);
}

void ToolInstallFlow::clearLog()
{
    // An already empty log emits no signal, so a first run causes no needless refresh.
    if (m_updateLog.isEmpty())
        return;
    m_updateLog.clear();
    Q_EMIT updateLogChanged(m_updateLog);
}

// Every line goes to the diagnostics, to the running log and to the one-line status. The
// diagnostics entry carries the phase current at this moment, which is why callers set a new phase
// before they log the line that belongs to it.
void ToolInstallFlow::log(const QString &line)
{
    DiagnosticsManager::shared().log(DiagnosticsLevel::Info, DiagnosticsCategory::Binary, line,
                                     {{QStringLiteral("phase"), installPhaseText(m_installPhase)}});
    // Both fields are updated before either signal goes out, so a slot on the first signal never
    // sees a log that is ahead of the status.
    m_updateLog.append(line);
    m_installStatus = line;
    Q_EMIT updateLogChanged(m_updateLog);
    Q_EMIT installStatusChanged(line);
}

// The common end of each flow, including one refused because another holds the lock.
void ToolInstallFlow::finishUpdate()
{
    // A refused flow arrives here with the flag still false and must not release the lock, which
    // belongs to the other flow. Clearing the flag also keeps the destructor from releasing a
    // second time.
    if (m_holdsFlowLock) {
        m_holdsFlowLock = false;
        releaseFlowLock();
    }
    setInstalling(false);
    setShowUpdateResult(true);
    // Not kept: an earlier flow's timer may hide a later flow's result early, as it always has.
    QTimer::singleShot(m_resultMs, this, [this] { setShowUpdateResult(false); });
    // Opened last, so that whoever waits on the future finds the lock released and the properties
    // already at their final values.
    m_flowEnded.open();
}

// A wait without blocking: the event loop keeps running and the future finishes when the timer
// fires.
QFuture<void> ToolInstallFlow::pause(int milliseconds)
{
    // The timer's callback holds a share of the promise and keeps it alive after this function
    // returns. If this object is destroyed first, the callback is dropped, and the promise,
    // destroyed unfinished, cancels the future instead of leaving it pending.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(milliseconds, this, [promise] { promise->finish(); });
    return promise->future();
}

QFuture<QString> ToolInstallFlow::probeAndCacheVersion(const QString &tool, const QString &path)
{
    // The probe waits for a child process, so it runs on the pool, never on the GUI thread.
    return WorkPool::run(
        [settings = &m_settings, tool, path] { return ToolLocator::cacheAndLogVersion(*settings, tool, path); });
}

// Tries once and never waits. The test and the set are one atomic step, so of two flows starting
// together exactly one gets true.
bool ToolInstallFlow::acquireFlowLock()
{
    bool expected = false;
    return g_flowRunning.compare_exchange_strong(expected, true);
}

// Stores false without checking who took the lock, so only the holder may call it; m_holdsFlowLock
// keeps track of that.
void ToolInstallFlow::releaseFlowLock()
{
    g_flowRunning.store(false);
}

namespace {

// The pause before "All done!", so the last step's line can be read.
constexpr int kClosingPauseMs = 300;


// Wraps a result known at once in a finished future, so that a continuation can return early with
// the same type as the branch that starts another request.
QFuture<StepOutcome> ready(const StepOutcome &outcome)
{
    return QtFuture::makeReadyFuture(outcome);
}

// Writes the verified bytes beside the destination, makes them executable and renames them over
// it in one step: the working copy stays until its replacement is complete.
StepOutcome placeExecutable(const QByteArray &body, const QString &destination)
{
    // The partial file lies in the destination's own directory, hence on the same file system,
    // which the one-step rename below requires.
    const QString partial = destination + QStringLiteral(".partial");
    QFile file(partial);
    // The reason arrives as a finished string, taken before close and remove can change the file's
    // error or errno. Removing the partial file on each failure leaves only the old destination
    // behind.
    const auto fail = [&](const QString &why) {
        const StepOutcome outcome = StepOutcome::failure(
            QStringLiteral("Could not write %1: %2").arg(QFileInfo(destination).fileName(), why));
        file.close();
        QFile::remove(partial);
        return outcome;
    };
    // Truncating discards whatever an interrupted earlier attempt left under the same name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    // A short write counts as failure. The flush pushes Qt's buffer to the system here, so that an
    // error such as a full disk shows up before the rename and not after it.
    if (file.write(body) != body.size() || !file.flush())
        return fail(file.errorString());
    const QFileDevice::Permissions mode0755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Set on the partial file, so the destination never exists for a moment without its execute
    // permission.
    if (!file.setPermissions(mode0755))
        return fail(file.errorString());
    // Closed before the rename, because Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    // std::rename replaces an existing destination atomically, whereas QFile::rename refuses when
    // the target exists.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return StepOutcome::success();
}

// Nothing downloaded is written, made executable or run before its digest matches the published one.
StepOutcome verifyAndPlace(const QByteArray &body, const QString &expected, const QString &destination,
                           const QString &tool)
{
    // The comparison is exact, letter case included, so the published digest must be spelled the
    // way sha256Hex writes it. A mismatch returns before the disk is touched.
    if (FileDigest::sha256Hex(body) != expected)
        return StepOutcome::failure(
            AppError::installFailed(tool + QStringLiteral(" checksum mismatch -- download may be corrupted")));
    return placeExecutable(body, destination);
}

} // namespace

QFuture<void> ToolInstallFlow::installOrUpdate()
{
    // A second call during a run starts nothing and gets a future for the end of the flow already
    // under way.
    if (m_isInstalling)
        return m_flowEnded.future();
    setInstalling(true);
    // Closed before any step that could finish the flow, since the refusal below opens it again
    // within this same call.
    m_flowEnded.close();
    clearLog();
    setShowUpdateResult(false);
    // m_isInstalling guards only this object; the lock also covers flows started by other objects.
    // A refused run still logs, shows its result and ends its future like any other.
    if (!acquireFlowLock()) {
        log(QStringLiteral("Another tool install or update is running -- try again when it has finished."));
        finishUpdate();
        return m_flowEnded.future();
    }
    // Set only after the lock was obtained, so that finishUpdate and the destructor release
    // exactly what this object holds.
    m_holdsFlowLock = true;
    runFlow();
    return m_flowEnded.future();
}

void ToolInstallFlow::runFlow()
{
    QDir().mkpath(ToolLocator::binDir());
    // With no callback set the path is empty, and an empty path skips both the link refusal and
    // the directory creation.
    const QString library = m_libraryFolder ? m_libraryFolder() : QString();
    // Checked before mkpath, which would otherwise create or accept directories through the link.
    // Only the last component of the path is tested.
    if (QFileInfo(library).isSymLink()) {
        log(QStringLiteral("Output directory is a symlink -- refusing to use it."));
        finishUpdate();
        return;
    }
    if (!library.isEmpty())
        QDir().mkpath(library);

    // The stages run strictly one after the other. A false from the engine stage ends the flow
    // before ffmpeg is looked at; each unwrap flattens the future returned inside a continuation,
    // so the chain waits for the inner work as well.
    engineStage()
        .then(this,
              [this](bool goOn) {
                  if (!goOn) {
                      finishUpdate();
                      return QtFuture::makeReadyFuture();
                  }
                  return ffmpegStage()
                      .then(this, [this] { return pause(kClosingPauseMs); })
                      .unwrap()
                      .then(this, [this] {
                          log(QStringLiteral("All done!"));
                          // An Offline phase set by the ffmpeg install is kept, so the window can
                          // still tell that the network was missing although the flow ran to its
                          // end.
                          if (m_installPhase != InstallPhase::Offline)
                              setInstallPhase(InstallPhase::Done);
                          finishUpdate();
                      });
              })
        .unwrap();
}

// Yields whether the flow should go on to ffmpeg. Only a failed install gives false; a failed
// update check gives true, because the copy that passed its pin is still there to use.
QFuture<bool> ToolInstallFlow::engineStage()
{
    const QString managed = ToolLocator::managedYtdlpPath();
    // With no executable copy in place there is no pin to check and no version to compare, so the
    // install starts directly.
    if (!ToolLocator::isExecutableFile(managed))
        return engineInstallStage();
    // A copy that fails its pin is reinstalled whatever version it names: an update check would
    // find it current and leave it, and every download would be refused again.
    return WorkPool::run([managed] { return ToolLocator::pinHolds(managed); })
        .then(this,
              [this](bool intact) {
                  if (!intact) {
                      log(QStringLiteral("yt-dlp failed its integrity check -- reinstalling..."));
                      return engineInstallStage();
                  }
                  log(QStringLiteral("Checking yt-dlp version..."));
                  return updateYtdlp().then(this, [this](const StepOutcome &outcome) {
                      if (!outcome.ok())
                          log(QStringLiteral("Couldn't check for yt-dlp updates: ") + outcome.error);
                      return true;
                  });
              })
        .unwrap();
}

// Yields true once the engine is in place and its version is cached, false when the download, the
// check or the write failed.
QFuture<bool> ToolInstallFlow::engineInstallStage()
{
    setInstallPhase(InstallPhase::Ytdlp);
    log(QStringLiteral("installing yt-dlp..."));
    return installYtdlp()
        .then(this,
              [this](const StepOutcome &outcome) {
                  if (!outcome.ok()) {
                      // Set before the log call, so that the failure line is recorded under the
                      // Offline phase.
                      if (outcome.offline)
                          setInstallPhase(InstallPhase::Offline);
                      log(QStringLiteral("Couldn't install yt-dlp: ") + outcome.error);
                      return QtFuture::makeReadyFuture(false);
                  }
                  // The version is probed again after every install, so the cached value describes
                  // the new file and not the one it replaced.
                  return probeAndCacheVersion(ToolNames::engine).then(this, [this](const QString &) {
                      log(QStringLiteral("yt-dlp installed!"));
                      return true;
                  });
              })
        .unwrap();
}

// Decides by where ffmpeg was found. A copy outside the application's tool directory is only
// probed and reported, never updated or replaced. The stage yields no value: whatever happens to
// ffmpeg, the flow goes on to its closing line.
QFuture<void> ToolInstallFlow::ffmpegStage()
{
    const QString resolved = m_locator.resolvedFFmpegPath();
    // The added slash makes the prefix match whole directory names: with a tool directory of
    // /a/bin, the path /a/bin2/ffmpeg starts with /a/bin but not with /a/bin/, so it counts as
    // outside.
    if (!resolved.isEmpty() && !resolved.startsWith(ToolLocator::binDir() + QLatin1Char('/'))) {
        return probeAndCacheVersion(ToolNames::ffmpeg, resolved).then(this, [this, resolved](const QString &) {
            log(QStringLiteral("ffmpeg detected at ") + resolved);
        });
    }
    const QString managed = ToolLocator::managedFFmpegPath();
    if (!ToolLocator::isExecutableFile(managed))
        return ffmpegInstallStage();
    // As with the engine: a copy that fails its pin is replaced, not compared.
    return WorkPool::run([managed] { return ToolLocator::pinHolds(managed); })
        .then(this,
              [this](bool intact) {
                  if (!intact) {
                      log(QStringLiteral("ffmpeg failed its integrity check -- reinstalling..."));
                      return ffmpegInstallStage();
                  }
                  log(QStringLiteral("Checking ffmpeg version..."));
                  return updateFFmpeg().then(this, [this](const StepOutcome &outcome) {
                      if (!outcome.ok())
                          log(QStringLiteral("Couldn't check for ffmpeg updates: ") + outcome.error);
                  });
              })
        .unwrap();
}

// A failure is reported in the log and by the phase only, with the package manager offered as
// another way; the future finishes normally either way.
QFuture<void> ToolInstallFlow::ffmpegInstallStage()
{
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

// Fetches the checksum list first and the binary second, so no binary is requested unless there is
// a digest to hold it against. The destination is the managed path for an install or a known
// update, or a temporary path when versions must be compared first.
QFuture<StepOutcome> ToolInstallFlow::fetchVerifiedEngine(const QString &destination)
{
    VettedDownloadSession &session = VettedDownloadSession::shared();
    return session.get(ToolReleases::engineChecksumListUrl())
        .then(this,
              [this, destination, &session](const FetchResult &sums) {
                  // A transfer failure passes on the offline flag from the fetch. An answer with a
                  // bad HTTP status is an ordinary failure, as the network evidently works.
                  if (sums.transferFailed())
                      return ready(StepOutcome::failure(sums));
                  // A status other than 200 gives an empty digest and so takes the same exit as a
                  // list with no entry for this asset.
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
                                // Hashing and writing the whole binary would hold up the GUI
                                // thread, so both run on the pool. The lambda takes its own copies
                                // and does not touch this object.
                                return WorkPool::run([body = binary.body, expected, destination] {
                                    StepOutcome outcome = verifyAndPlace(body, expected, destination, ToolNames::engine);
                                    // The pin describes the installed copy. A candidate at another
                                    // path must not change it before it has taken that copy's
                                    // place; compareDownloadedEngine stores the pin after its
                                    // rename.
                                    if (outcome.ok() && destination == ToolLocator::managedYtdlpPath())
                                        ToolLocator::storeHash(ToolNames::engine);
                                    return outcome;
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

// Makes three requests in order: the release description, the checksum file it names, then the
// binary. Both installs and updates of ffmpeg come through here.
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
                  // The parser returns either the asset addresses or the error that explains why
                  // there are none, so the std::get below cannot meet the wrong alternative.
                  if (const AppError *error = std::get_if<AppError>(&assets))
                      return ready(StepOutcome::failure(*error));
                  const ToolReleases::FFmpegAssets found = std::get<ToolReleases::FFmpegAssets>(assets);
                  return session.get(found.checksum)
                      .then(this,
                            [this, &session, found](const FetchResult &sum) {
                                if (sum.transferFailed())
                                    return ready(StepOutcome::failure(sum));
                                QStringDecoder decoder(QStringDecoder::Utf8);
                                // The decoder works lazily: the conversion to QString is what
                                // decodes the bytes, so it must come before hasError is asked. The
                                // whole trimmed body is taken as the digest, so a file name after
                                // it would make the comparison fail.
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
                                              return WorkPool::run([body = binary.body, expected] {
                                                  StepOutcome outcome =
                                                      verifyAndPlace(body, expected, ToolLocator::managedFFmpegPath(), ToolNames::ffmpeg);
                                                  // Stored only after the new file is in place; after
                                                  // a failure the old file and its old pin still
                                                  // belong together.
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

namespace {

// Lets the "Latest available" line be read before the next one replaces it.
constexpr int kReadingPauseMs = 400;

const QString kArrow = QStringLiteral(" \u2192 ");
// The flow keeps the window waiting; a tool that hangs on "--version" must not hold it forever.
constexpr std::chrono::seconds kProbeTimeLimit{60};

// What a tool printed on its standard output, line by line, or why it could not start.
struct ProbeLines
{
    // Can be empty, or cut short by the time limit, while startError is empty too, because the
    // exit status is not looked at. Users of the lines must cope with a missing version.
    QStringList lines;
    QString startError; // non-empty when the tool could not be started
};

// Runs the tool through a process runner that lives on the context's thread; the lines arrive
// there too, so they need no lock.
QFuture<ProbeLines> probeLines(QObject *context, const QString &path, const QStringList &arguments)
{
    // The context owns the runner, so destroying the flow during a probe also destroys the runner,
    // which asks its child to stop.
    auto *runner = new ProcessRunner(context);
    runner->setTimeLimit(kProbeTimeLimit);
    // Shared between the line callback and the continuation, both of which outlive this function.
    auto lines = std::make_shared<QStringList>();
    return runner
        ->run(path, arguments, {}, [lines](const QString &line) { lines->append(line); }, [](const QString &) {})
        .then(context,
              [runner, lines](int) {
                  // Deferred deletion, because this continuation may be running inside the
                  // runner's own completion code. The lines are complete here, as the runner
                  // delivers its result after the last line.
                  runner->deleteLater();
                  return ProbeLines{*lines, {}};
              })
        .onFailed(context, [runner](const ProcessLaunchError &error) {
            runner->deleteLater();
            return ProbeLines{{}, error.message()};
        });
}

// The engine's "--version": the last line, trimmed.
QString lastTrimmedLine(const QStringList &lines)
{
    // QStringList::last must not be called on an empty list, which is what a tool that printed
    // nothing leaves.
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The media processor's "-version": the word after "version" on the last line that names it.
QString ffmpegVersionFromLines(const QStringList &lines)
{
    // Each matching line overwrites the result, so the last one wins; with no match it stays
    // empty, which callers read as unknown.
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

QString temporaryEnginePath()
{
    return ToolLocator::binDir() + QStringLiteral("/yt-dlp-new");
}

} // namespace

// Finds the installed version, asks for the latest, then either replaces the engine or, when the
// latest is unknown, downloads a copy to compare.
QFuture<StepOutcome> ToolInstallFlow::updateYtdlp()
{
    const QString cached = ToolLocator::cachedVersion(m_settings, ToolNames::engine);
    // A cached version saves starting the tool. It is wrapped as a single output line, so both
    // branches feed the same continuation.
    QFuture<ProbeLines> probe = cached.isEmpty()
        ? probeLines(this, ToolLocator::managedYtdlpPath(), {QStringLiteral("--ignore-config"), QStringLiteral("--version")})
        : QtFuture::makeReadyFuture(ProbeLines{{cached}, {}});
    return probe
        .then(this,
              [this](const ProbeLines &probed) {
                  if (!probed.startError.isEmpty())
                      return QtFuture::makeReadyFuture(StepOutcome::failure(probed.startError));
                  const QString current = lastTrimmedLine(probed.lines);
                  log(QStringLiteral("yt-dlp version: ") + current);
                  // An empty version is not cached, so the next flow probes again.
                  if (!current.isEmpty())
                      ToolLocator::cacheVersion(m_settings, current, ToolNames::engine);
                  return checkLatestYtdlpVersion()
                      .then(this,
                            [this, current](const QString &latest) {
                                // An empty answer means the lookup failed. The binary itself may
                                // still be reachable, so its own version output serves as the
                                // comparison.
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
    // The test is for equality, not order: any difference leads to a download, including an
    // installed copy newer than the published one or one whose version is empty.
    if (latest == current) {
        log(QStringLiteral("You're already up to date!"));
        return QtFuture::makeReadyFuture(StepOutcome::success());
    }
    log(QStringLiteral("Downloading update..."));
    return fetchVerifiedEngine(ToolLocator::managedYtdlpPath()).then(this, [this, current, latest](const StepOutcome &outcome) {
        if (!outcome.ok())
            return outcome;
        // Caches the release tag without starting the new file. After a failed download the old
        // file stays, and so does its cached version.
        ToolLocator::cacheVersion(m_settings, latest, ToolNames::engine);
        log(QStringLiteral("Updated! ") + current + kArrow + latest);
        return outcome;
    });
}

// Downloads the engine beside the installed one and runs it to learn its version. The installed
// copy is touched only by the final rename.
QFuture<StepOutcome> ToolInstallFlow::compareDownloadedEngine(const QString &current)
{
    log(QStringLiteral("Couldn't check latest version. Downloading to compare..."));
    const QString candidate = temporaryEnginePath();
    return fetchVerifiedEngine(candidate)
        .then(this,
              [this, candidate, current](const StepOutcome &fetched) {
                  if (!fetched.ok())
                      return QtFuture::makeReadyFuture(fetched);
                  return probeLines(this, candidate, {QStringLiteral("--ignore-config"), QStringLiteral("--version")})
                      .then(this,
                            [this, candidate, current](const ProbeLines &probed) {
                                if (!probed.startError.isEmpty())
                                    return QtFuture::makeReadyFuture(StepOutcome::failure(probed.startError));
                                const QString downloaded = lastTrimmedLine(probed.lines);
                                log(QStringLiteral("Latest available: ") + downloaded);
                                return pause(kReadingPauseMs)
                                    .then(this, [this, candidate, current, downloaded] {
                                        // A candidate that names no version gives no ground for
                                        // replacing the installed engine, so it is dropped just
                                        // like an equal one.
                                        if (downloaded.isEmpty() || downloaded == current) {
                                            QFile::remove(candidate);
                                            log(QStringLiteral("You're already up to date!"));
                                            return StepOutcome::success();
                                        }
                                        // Replaces the installed engine in one step; both paths
                                        // must be on one file system, as rename cannot move a file
                                        // between two.
                                        if (std::rename(QFile::encodeName(candidate).constData(),
                                                        QFile::encodeName(ToolLocator::managedYtdlpPath()).constData())
                                            != 0) {
                                            return StepOutcome::failure(
                                                QStringLiteral("Could not replace yt-dlp: ")
                                                + QString::fromLocal8Bit(std::strerror(errno)));
                                        }
                                        // Must follow the rename: the old pin does not fit the new
                                        // contents, and the next flow would take the copy for
                                        // damaged and reinstall it.
                                        ToolLocator::storeHash(ToolNames::engine);
                                        ToolLocator::cacheVersion(m_settings, downloaded, ToolNames::engine);
                                        log(QStringLiteral("Updated! ") + current + kArrow + downloaded);
                                        return StepOutcome::success();
                                    });
                            })
                      .unwrap();
              })
        .unwrap();
}

// Unlike the engine update, this never downloads just to compare: when either version is unknown,
// the installed copy stays.
QFuture<StepOutcome> ToolInstallFlow::updateFFmpeg()
{
    const QString cached = ToolLocator::cachedVersion(m_settings, ToolNames::ffmpeg);
    // A start failure is not reported separately here. It leaves no lines, so the version comes
    // out empty and is logged as unknown.
    QFuture<QString> installed = cached.isEmpty()
        ? probeLines(this, ToolLocator::managedFFmpegPath(), {QStringLiteral("-version")})
              .then([](const ProbeLines &probed) { return ffmpegVersionFromLines(probed.lines); })
        : QtFuture::makeReadyFuture(cached);
    return installed
        .then(this,
              [this](const QString &current) {
                  log(QStringLiteral("ffmpeg version: ") + (current.isEmpty() ? QStringLiteral("unknown") : current));
                  if (!current.isEmpty())
                      ToolLocator::cacheVersion(m_settings, current, ToolNames::ffmpeg);
                  // Comparison uses the short form, while the log and the cache keep the full
                  // version text.
                  const QString shortCurrent = ToolReleases::shortVersion(current);
                  return checkLatestFFmpegVersion()
                      .then(this,
                            [this, current, shortCurrent](const QString &latest) {
                                // Returned as success, so that ffmpegStage does not log a second
                                // line about the failed check.
                                if (latest.isEmpty() || shortCurrent.isEmpty()) {
                                    log(QStringLiteral("ffmpeg is installed. Couldn't check for updates."));
                                    return QtFuture::makeReadyFuture(StepOutcome::success());
                                }
                                if (latest == shortCurrent) {
                                    log(QStringLiteral("ffmpeg is up to date."));
                                    return QtFuture::makeReadyFuture(StepOutcome::success());
                                }
                                log(QStringLiteral("Newer ffmpeg available: ") + latest + QStringLiteral(". Downloading..."));
                                return installFFmpeg().then(this, [this, current, latest](const StepOutcome &outcome) {
                                    if (!outcome.ok())
                                        return outcome;
                                    // Reached only after the new copy is in place; from then on
                                    // the cache holds the release's version text instead of what
                                    // the tool prints.
                                    ToolLocator::cacheVersion(m_settings, latest, ToolNames::ffmpeg);
                                    log(QStringLiteral("ffmpeg updated! ") + current + kArrow + latest);
                                    return outcome;
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

// Turns every failure into an empty string, which updateYtdlp takes as unknown.
QFuture<QString> ToolInstallFlow::checkLatestYtdlpVersion()
{
    // The continuation has no context object and uses no member, so it does not depend on this
    // object's thread or lifetime.
    return VettedDownloadSession::shared().get(ToolReleases::engineReleaseApiUrl()).then([](const FetchResult &release) {
        if (release.transferFailed() || release.status != 200)
            return QString();
        return ToolReleases::tagName(release.body);
    });
}

// Reads the same release description as installFFmpeg, but only its tag, in the form updateFFmpeg
// compares with the short installed version. A failed transfer gives an empty string.
QFuture<QString> ToolInstallFlow::checkLatestFFmpegVersion()
{
    return VettedDownloadSession::shared().get(ToolReleases::ffmpegReleaseApiUrl()).then([](const FetchResult &release) {
        return release.transferFailed() ? QString() : ToolReleases::withoutLeadingV(ToolReleases::tagName(release.body));
    });
}
