/*
 * Makes proxies by running ffmpeg in a child process, and finds proxies that already exist.
 * generate() fills a shared Job, takes a video encoder from the per-path cache or from a probe on
 * the work pool, and passes it to launch(); audio formats skip that choice. The child writes to a
 * partial path, which ended() renames to the final name or removes. A finished run, a launch error
 * and a missing encoder all settle the future through Job::finish(). The runner registry and the
 * encoder cache are shared by the whole process, each behind its own mutex.
 */
#include "core/history/ProxyQueueManager.h"

#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/WorkPool.h"
#include "core/history/ProxyArguments.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessLaunchError.h"
#include "core/tools/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace ProxyQueueManager {

namespace {

// The entries are QPointers, so the registry owns no runner. A destroyed runner reads as null
// until the next register or unregister call sweeps it out.
struct Registry
{
    QMutex mutex;
    QList<QPointer<ProcessRunner>> runners;
};

// The static is built on first use, and C++ lets just one thread build it when several arrive at
// once.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// Keyed by the exact path text, so two spellings of one ffmpeg path are probed and stored
// separately.
struct EncoderCache
{
    QMutex mutex;
    QHash<QString, QSet<QString>> sets;
};

EncoderCache &encoderCache()
{
    static EncoderCache instance;
    return instance;
}

// Gives nullopt for a path not yet probed, but an empty set for one whose probe found nothing, so
// callers must test the optional and not the set. The set is copied while the lock is held,
// because a later insert could invalidate the iterator.
std::optional<QSet<QString>> cachedEncoders(const QString &ffmpegPath)
{
    EncoderCache &cache = encoderCache();
    const QMutexLocker lock(&cache.mutex);
    const auto it = cache.sets.constFind(ffmpegPath);
    return it == cache.sets.constEnd() ? std::nullopt : std::optional<QSet<QString>>(*it);
}

// A QSet has no stable order; sorting makes the same encoders read the same in the diagnostics of
// different runs.
QString sortedNames(const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QStringLiteral(", "));
}

// One run from the encoder choice to the result. Lives as long as any of its callbacks.
struct Job
{
    QString source;
    QString tier;
    Format format = Format::VideoDefault;
    QString output;
    // Where the child writes. It must be gone or renamed by the time the job finishes, apart from
    // a job that ends before its launch.
    QString partial;
    QString ffmpeg;
    QStringList arguments;
    std::shared_ptr<DiagnosticsOperationHandle> operation;
    ProgressHandler progressHandler;
    ProcessRef processRef;
    // Does not own the runner: finish() disposes of it. The runner's callbacks hold the job, so an
    // owning pointer here could keep both alive in a cycle.
    QPointer<ProcessRunner> runner;
    QPromise<std::optional<QString>> promise;
    // One parsing state fed by both output streams, so it must live as long as the run and not per
    // callback.
    ProxyArguments::Progress reports;
    QString errorText;
    QString outputText;

    // Logs under the operation's category and id, and does nothing without an operation. Callers
    // put file types and summaries in `scrubbed`, and full paths and argument lists in `extra`;
    // keep to that split when adding fields.
    void info(const QString &message, const QMap<QString, QString> &scrubbed,
              const QMap<QString, QString> &extra = {}) const
    {
        if (operation)
            DiagnosticsManager::shared().log(DiagnosticsLevel::Info, operation->category(), message, scrubbed, extra,
                                             operation->id());
    }

    // Reports the failure to the operation but leaves the future open, so callers follow it with
    // finish(std::nullopt).
    void fail(const QString &message, const QMap<QString, QString> &scrubbed,
              const QMap<QString, QString> &extra) const
    {
        if (operation)
            operation->fail(message, scrubbed, extra);
    }

    // The last step of a job, to be called once on whichever path ends it. A job without an
    // encoder gets here with a runner that was not registered, which unregisterJob() tolerates.
    void finish(const std::optional<QString> &result)
    {
        // Unregistered first, so that terminateAll() no longer reaches a runner about to go.
        // deleteLater() is needed because this can run inside a continuation that has the runner
        // as its context.
        if (runner) {
            unregisterJob(runner);
            runner->deleteLater();
        }
        // The result must come before finish(), since a finished promise ignores later results.
        promise.addResult(result);
        promise.finish();
    }
};

// A path ending in a slash has an empty file name, so "/a/b/" comes back whole instead of as an
// empty text.
QString nameOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// Runs once the child has exited. With status 1, for example, the partial file is removed, the
// tails of both streams are reported and the future yields nullopt; with status 0 the rename
// decides.
void ended(const std::shared_ptr<Job> &job, int status)
{
    const QString joined = job->arguments.join(QLatin1Char(' '));
    if (status != 0) {
        QFile::remove(job->partial);
        const QString code = QString::number(status);
        job->fail(QStringLiteral("proxy ffmpeg exited nonzero"),
                  {{QStringLiteral("exit_code"), code},
                   {QStringLiteral("stderr_tail"), DiagnosticsScrubber::sanitizeMultiline(job->errorText, 8)},
                   {QStringLiteral("stdout_tail"), DiagnosticsScrubber::sanitizeMultiline(job->outputText, 4)}},
                  {{QStringLiteral("exit_code"), code},
                   {QStringLiteral("stderr"), job->errorText},
                   {QStringLiteral("stdout"), job->outputText},
                   {QStringLiteral("arguments"), joined}});
        job->finish(std::nullopt);
        return;
    }
    // rename(2) replaces an older proxy of the same name in one step.
    if (std::rename(QFile::encodeName(job->partial).constData(), QFile::encodeName(job->output).constData()) != 0) {
        // The output path is left as it was, so an older proxy there survives a failed rename.
        QFile::remove(job->partial);
        job->fail(QStringLiteral("proxy file could not be moved into place"),
                  {{QStringLiteral("output_ext"), DiagnosticsScrubber::fileType(nameOf(job->output))}},
                  {{QStringLiteral("output_file"), job->output}});
        job->finish(std::nullopt);
        return;
    }
    job->info(QStringLiteral("proxy ffmpeg completed"),
              {{QStringLiteral("output_ext"), DiagnosticsScrubber::fileType(nameOf(job->output))}});
    job->finish(job->output);
}

// Expects the job's paths, format and runner to be set. `encoder` is empty for audio formats.
void launch(const std::shared_ptr<Job> &job, const QString &encoder)
{
    // The same flag shapes the arguments and decides whether the callbacks parse reports, so the
    // two cannot disagree.
    const bool withProgress = bool(job->progressHandler);
    job->arguments = ProxyArguments::arguments(job->source, job->partial, job->format, encoder, withProgress);
    const QString joined = job->arguments.join(QLatin1Char(' '));
    job->info(QStringLiteral("proxy ffmpeg prepared"),
              {{QStringLiteral("ffmpeg"), DiagnosticsScrubber::fileSummary(job->ffmpeg)},
               {QStringLiteral("format"), formatText(job->format)},
               {QStringLiteral("tier"), job->tier},
               {QStringLiteral("source_ext"), DiagnosticsScrubber::fileType(nameOf(job->source))},
               {QStringLiteral("output_ext"), DiagnosticsScrubber::fileType(nameOf(job->output))}},
              {{QStringLiteral("ffmpeg"), job->ffmpeg},
               {QStringLiteral("source_file"), job->source},
               {QStringLiteral("output_file"), job->output},
               {QStringLiteral("arguments"), joined}});

    // The caller gets the runner before run() is called, so it already holds the means to cancel
    // when the first output arrives.
    ProcessRunner *runner = job->runner;
    if (job->processRef)
        job->processRef(runner);
    // Both streams are always read (the runner drains them), so the child never stalls on a full
    // pipe; the reports are only turned into progress when someone listens.
    const auto onOutput = [job, withProgress](const QString &line) {
        // The text is kept even without a progress handler, because ended() needs it to explain a
        // nonzero exit.
        job->outputText += line + QLatin1Char('\n');
        if (!withProgress)
            return;
        // An empty optional means that this line gave no fraction, and the handler is then not
        // called.
        if (const std::optional<double> fraction = job->reports.addOutputLine(line))
            job->progressHandler(*fraction);
    };
    const auto onError = [job, withProgress](const QString &line) {
        job->errorText += line + QLatin1Char('\n');
        if (!withProgress)
            return;
        if (const std::optional<double> fraction = job->reports.addErrorText(line + QLatin1Char('\n')))
            job->progressHandler(*fraction);
    };
    QFuture<int> run = runner->run(job->ffmpeg, job->arguments, {}, onOutput, onError);
    registerJob(runner);
    // Both continuations use the runner as context and so run on its thread. A ProcessLaunchError
    // skips ended() and passes through then() to onFailed(), so one of the two handlers finishes
    // the job, not both.
    run.then(runner, [job](int status) { ended(job, status); })
        .onFailed(runner, [job, joined](const ProcessLaunchError &error) {
            // A partial file left under this name by an earlier run would otherwise stay behind.
            QFile::remove(job->partial);
            job->fail(QStringLiteral("proxy ffmpeg failed to launch"),
                      {{QStringLiteral("ffmpeg"), DiagnosticsScrubber::fileSummary(job->ffmpeg)},
                       {QStringLiteral("error"), error.message()}},
                      {{QStringLiteral("ffmpeg"), job->ffmpeg},
                       {QStringLiteral("error"), error.message()},
                       {QStringLiteral("arguments"), joined}});
            job->finish(std::nullopt);
        });
}

// Runs either directly from generate() or, after a probe, on the runner's thread. Without a usable
// encoder no child is started and the job finishes here.
void chooseEncoderAndLaunch(const std::shared_ptr<Job> &job, const QSet<QString> &available)
{
    const std::optional<QString> encoder = ProxyArguments::preferredVideoEncoder(available);
    if (!encoder) {
        const QString names = sortedNames(available);
        job->fail(QStringLiteral("no supported video proxy encoder available"),
                  {{QStringLiteral("ffmpeg"), DiagnosticsScrubber::fileSummary(job->ffmpeg)},
                   {QStringLiteral("available_video_encoders"),
                    names.isEmpty() ? QStringLiteral("(none detected)") : names}},
                  {{QStringLiteral("ffmpeg"), job->ffmpeg}, {QStringLiteral("available_video_encoders"), names}});
        job->finish(std::nullopt);
        return;
    }
    job->info(QStringLiteral("selected proxy video encoder"), {{QStringLiteral("video_encoder"), *encoder}});
    launch(job, *encoder);
}

} // namespace

// The switch has no default, so a compiler can warn when a new format lacks a text. The empty text
// after it is reached only by a value outside the enum.
QString formatText(Format format)
{
    switch (format) {
    case Format::VideoHigh:
        return QStringLiteral("video high");
    case Format::VideoDefault:
        return QStringLiteral("video default");
    case Format::VideoLow:
        return QStringLiteral("video low");
    case Format::AudioHigh:
        return QStringLiteral("audio high");
    case Format::AudioStandard:
        return QStringLiteral("audio standard");
    }
    return {};
}

// Searches through formatText(), so both directions share one set of texts. The match is exact:
// "video high" is found, "Video High" gives nullopt.
std::optional<Format> formatFromText(const QString &text)
{
    for (Format format : allFormats) {
        if (formatText(format) == text)
            return format;
    }
    return std::nullopt;
}

// The lock is taken twice, for the lookup and for the insert, so a slow probe of one path does not
// hold up lookups of others.
QSet<QString> availableVideoEncoders(const QString &ffmpegPath)
{
    if (const std::optional<QSet<QString>> cached = cachedEncoders(ffmpegPath))
        return *cached;
    // Probed outside the lock: two first calls may both probe, and the later answer stays.
    const QSet<QString> probed = BinaryManager::ffmpegAvailableVideoEncoders(ffmpegPath);
    EncoderCache &cache = encoderCache();
    const QMutexLocker lock(&cache.mutex);
    cache.sets.insert(ffmpegPath, probed);
    return probed;
}

void clearEncoderCacheForTesting()
{
    EncoderCache &cache = encoderCache();
    const QMutexLocker lock(&cache.mutex);
    cache.sets.clear();
}

QFuture<std::optional<QString>> generate(const QString &source, const QString &libraryFolder, const QString &tier,
                                         Format format, std::shared_ptr<DiagnosticsOperationHandle> operation,
                                         ProgressHandler progressHandler, ProcessRef processRef)
{
    auto job = std::make_shared<Job>();
    job->source = source;
    job->tier = tier;
    job->format = format;
    job->operation = std::move(operation);
    job->progressHandler = std::move(progressHandler);
    job->processRef = std::move(processRef);
    QDir().mkpath(ProxyArguments::proxyFolder(libraryFolder)); // a failure shows as the child's
    job->output = ProxyArguments::proxyPath(source, libraryFolder, tier, ProxyArguments::outputExtension(format));
    job->partial = ProxyArguments::partialPath(job->output);
    job->ffmpeg = BinaryManager::resolvedFFmpegPath();
    if (job->ffmpeg.isEmpty())
        job->ffmpeg = QDir(BinaryManager::binDir()).filePath(QStringLiteral("ffmpeg"));
    // Created here, on the caller's thread, even before an encoder is known: it is the context
    // that brings the probe's continuation back to this thread.
    job->runner = new ProcessRunner;
    job->promise.start();
    // Taken before any launch, so the caller's future exists whichever way the job ends.
    QFuture<std::optional<QString>> result = job->promise.future();

    // For audio, or with a cached encoder set, the launch happens inside this call, so
    // `processRef` can run before generate() returns. After a probe it runs later, from the event
    // loop.
    if (ProxyArguments::isAudio(format)) {
        launch(job, {});
    } else if (const std::optional<QSet<QString>> cached = cachedEncoders(job->ffmpeg)) {
        chooseEncoderAndLaunch(job, *cached);
    } else {
        // The first probe of a media processor runs it once: never on the caller's thread.
        const QString ffmpeg = job->ffmpeg;
        WorkPool::run([ffmpeg] { return availableVideoEncoders(ffmpeg); })
            .then(job->runner.data(), [job](const QSet<QString> &available) { chooseEncoderAndLaunch(job, available); });
    }
    return result;
}

// Null is ignored and a runner registered twice is held once. Destroyed runners are swept out
// here, which keeps the list from growing.
void registerJob(ProcessRunner *runner)
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    shared.runners.removeAll(nullptr);
    if (runner && !shared.runners.contains(runner))
        shared.runners.append(runner);
}

void unregisterJob(ProcessRunner *runner)
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    shared.runners.removeAll(runner);
    shared.runners.removeAll(nullptr);
}

// The lock is held through the loop and QMutex is not recursive, so cancel() must not call
// registerJob() or unregisterJob() on this thread before it returns.
void terminateAll()
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    for (const QPointer<ProcessRunner> &runner : std::as_const(shared.runners)) {
        if (runner)
            runner->cancel();
    }
}

namespace {

// Tests three tiers times three extensions, nine paths per source, and keeps that order: draft
// mp4, draft flac, draft mp3, then standard and high. `exists` decides whether the disk or a set
// of names is asked.
template <typename Exists>
QStringList existingProxies(const QString &sourceFile, const QString &libraryFolder, const Exists &exists)
{
    QStringList found;
    for (const char *tier : {"draft", "standard", "high"}) {
        for (const char *extension : {"mp4", "flac", "mp3"}) {
            const QString path = ProxyArguments::proxyPath(sourceFile, libraryFolder, QLatin1String(tier),
                                                           QLatin1String(extension));
            if (exists(path))
                found.append(path);
        }
    }
    return found;
}

} // namespace

QStringList findExistingProxies(const QString &sourceFile, const QString &libraryFolder)
{
    return existingProxies(sourceFile, libraryFolder, [](const QString &path) { return QFileInfo::exists(path); });
}

// A proxy folder that does not exist gives an empty set.
QSet<QString> proxyFolderNames(const QString &libraryFolder)
{
    // What QFileInfo::exists finds: any item but a link that leads nowhere.
    const QStringList names = QDir(ProxyArguments::proxyFolder(libraryFolder))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return QSet<QString>(names.cbegin(), names.cend());
}

QStringList findExistingProxies(const QString &sourceFile, const QString &libraryFolder,
                                const QSet<QString> &proxyNames)
{
    // With no names nothing can match, so the nine paths are not even built.
    if (proxyNames.isEmpty())
        return {};
    return existingProxies(sourceFile, libraryFolder, [&proxyNames](const QString &path) {
        // Only the part after the last slash is compared, so `proxyNames` must come from the same
        // library folder. "/lib/_proxies/a_proxy_draft.mp4" is looked up as "a_proxy_draft.mp4".
        return proxyNames.contains(path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1));
    });
}

} // namespace ProxyQueueManager
