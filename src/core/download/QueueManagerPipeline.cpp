// The pipeline of one download: admission, metadata probe and plan, engine run, media-processor
// pass and completion. Every step that waits ends in a continuation on the GUI thread, which
// first asks whether its item is still the queue's current download; a cancelled pipeline then
// ends without touching anything, so at most one pipeline works at any time.
#include "core/download/QueueManager.h"

#include "core/base/AppBus.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/download/DownloadAdmission.h"
#include "core/download/DownloadCompletion.h"
#include "core/download/DownloadPlan.h"
#include "core/download/DownloadWatchdog.h"
#include "core/download/EgressProxy.h"
#include "core/download/EngineRun.h"
#include "core/download/MediaProcessorPass.h"
#include "core/download/MetadataProbe.h"
#include "core/download/StepContext.h"
#include "core/download/StreamResolver.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessRunner.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

const QString timedOutErrorText = QStringLiteral("download timed out — try again");
const QString timedOutStatusText = QStringLiteral("timed out after 15 minutes");

// The resolver's answer comes from a web service: an address it names is downloaded only when
// the queue would have accepted it as the queued address.
DownloadPlan::StreamResolver vetted(DownloadPlan::StreamResolver resolver)
{
    return [resolver](const QString &postURL, const QString &postId) {
        return resolver(postURL, postId).then([](const std::optional<QString> &address) {
            if (address && !DownloadAdmission::isAllowedAddress(*address)) {
                DiagnosticsManager::shared().log(
                    DiagnosticsLevel::Warning, DiagnosticsCategory::Download,
                    QStringLiteral("stream url rejected"),
                    {{QStringLiteral("host"), DiagnosticsScrubber::urlSummary(*address)}},
                    {{QStringLiteral("url"), *address}});
                return std::optional<QString>();
            }
            return address;
        });
    };
}

// A step's runner lives until its step has ended, whatever becomes of the queue meanwhile:
// destroying a runner whose child still runs would abandon the step halfway.
template <typename Result>
QFuture<Result> releasing(ProcessRunner *runner, QFuture<Result> step)
{
    return step.then([runner](const Result &result) {
        runner->deleteLater();
        return result;
    });
}

} // namespace

// One download in flight. Lives as long as some continuation of its pipeline holds it.
struct PipelineRun
{
    QUuid id;
    quint64 serial = 0;

    // The item as it was when its pipeline began; later edits of the item are not seen.
    QString url;
    QualityChoice quality = QualityChoice::Default;
    QString tag;
    QString listedTitle;
    std::optional<AudioFormat> audioFormat;
    std::optional<OriginalSourceDraft> originalSource;
    QString libraryFolder;

    std::shared_ptr<DiagnosticsOperationHandle> operation;
    QPointer<DownloadWatchdog> watchdog;
    // Every engine run of the download goes through it while local addresses are refused.
    std::shared_ptr<EgressProxy> proxy;
    StepContext context;
    QPromise<void> promise;

    // What the steps learned.
    MetadataProbe::ProbedMedia media;
    DownloadPlan::Plan plan;
    QString filename;
    QString path;
};

QFuture<void> QueueManager::downloadItem(const QUuid &id, quint64 serial)
{
    auto run = std::make_shared<PipelineRun>();
    run->id = id;
    run->serial = serial;
    run->promise.start();
    QFuture<void> ended = run->promise.future();

    run->watchdog = new DownloadWatchdog(m_watchdogLimit, [this, id, serial] { onWatchdog(id, serial); }, this);
    run->watchdog->start();

    const QueueItem *item = this->item(id);
    if (!item) {
        endPipeline(run);
        return ended;
    }
    run->url = item->url;
    run->quality = item->quality;
    run->tag = item->tag;
    run->listedTitle = item->listedTitle;
    run->audioFormat = item->audioFormat;
    run->originalSource = item->originalSource;
    // One folder for the whole download: a library switch meanwhile applies to the next one.
    run->libraryFolder = m_library.folder();

    run->operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Download, QStringLiteral("download item"),
        {{QStringLiteral("url"), DiagnosticsScrubber::urlSummary(run->url)},
         {QStringLiteral("quality"), toString(run->quality)}},
        {{QStringLiteral("url"), run->url}});

    QPointer<QueueManager> self(this);
    run->context.operation = run->operation;
    run->context.isCurrent = [self, id, serial] { return self && self->isCurrentPipeline(id, serial); };
    run->context.changeItem = [self, id](const ItemChange &change) {
        if (self)
            self->update(id, [change](QueueItem &item) { change.applyTo(item); });
    };

    const DownloadAdmission::AddressVerdict address = DownloadAdmission::checkAddress(run->url);
    if (address.refusal) {
        refuse(run, *address.refusal, address.host);
        return ended;
    }
    // The integrity checks read whole tool files; they run off the GUI thread, and so does the
    // test that the library folder can be written.
    QtConcurrent::run([folder = run->libraryFolder] {
        return std::pair(DownloadAdmission::checkTools(), Library::canWriteIn(folder));
    }).then(this, [this, run, host = address.host](const std::pair<std::optional<DownloadAdmission::Refusal>, bool> &checked) {
            const auto &[refusal, writable] = checked;
            // Still waiting while the tools were checked, the item could be cancelled or removed.
            // A removed item ends as one that was gone before its pipeline began, but its
            // operation has begun by now and is closed.
            if (!this->item(run->id)) {
                run->operation->fail(QStringLiteral("download item removed"));
                return endPipeline(run);
            }
            if (!isCurrentPipeline(run->id, run->serial))
                return endPipeline(run);
            if (refusal)
                return refuse(run, *refusal, host);
            if (!writable) {
                run->operation->fail(QStringLiteral("library folder not writable"));
                StepResult result;
                result.fail({Library::unwritableText, Library::unwritableText, std::nullopt});
                stepSucceeded(run, result);
                return;
            }
            update(run->id, [](QueueItem &item) {
                item.state = DownloadState::fetchingMetadata();
                item.statusMessage = QStringLiteral("Fetching media info...");
            });
            startProbe(run);
        });
    return ended;
}

void QueueManager::refuse(const std::shared_ptr<PipelineRun> &run, DownloadAdmission::Refusal refusal,
                          const QString &host)
{
    const DownloadAdmission::RefusalReport report = DownloadAdmission::report(refusal, host);
    run->operation->fail(report.diagnosticsMessage, report.scrubbed, report.extra);
    if (report.raisesIntegrityAlert)
        setIntegrityFailed(true);
    update(run->id, [&report](QueueItem &item) {
        item.state = DownloadState::error(report.itemText);
        item.statusMessage = report.itemText;
    });
    endPipeline(run);
}

ProcessRunner *QueueManager::startStep()
{
    auto *runner = new ProcessRunner;
    m_currentRunner = runner;
    return runner;
}

void QueueManager::startProbe(const std::shared_ptr<PipelineRun> &run)
{
    run->proxy = EgressProxy::whileRefusing();
    ProcessRunner *runner = startStep();
    releasing(runner, MetadataProbe::run(runner, BinaryManager::resolvedYtdlpPath(), run->url,
                                          run->context, run->listedTitle,
                                          EgressProxy::engineOptions(run->proxy.get())))
        .then(this, [this, run](const MetadataProbe::Result &result) {
            if (!stepSucceeded(run, result))
                return;
            run->media = result.media;
            DownloadPlan::Request request;
            request.queuedUrl = run->url;
            request.quality = run->quality;
            request.audioFormat = run->audioFormat;
            request.media = run->media;
            request.outputDir = run->libraryFolder;
            request.ffmpegPath = BinaryManager::ffmpegToRun();
            DownloadPlan::prepare(this, request, run->context, vetted(&StreamResolver::fetchSubstackMuxURL))
                .then(this, [this, run](const DownloadPlan::Result &planned) {
                    if (!stepSucceeded(run, planned))
                        return;
                    run->plan = planned.plan;
                    startEngine(run);
                });
        });
}

void QueueManager::startEngine(const std::shared_ptr<PipelineRun> &run)
{
    EngineRun::Request request;
    request.enginePath = BinaryManager::resolvedYtdlpPath();
    request.plan = run->plan;
    request.videoId = run->media.metadata.videoId;
    request.outputDir = run->libraryFolder;
    request.engineOptions = EgressProxy::engineOptions(run->proxy.get());
    ProcessRunner *runner = startStep();
    releasing(runner, EngineRun::run(runner, request, run->context))
        .then(this, [this, run](const EngineRun::Result &result) {
            if (!stepSucceeded(run, result))
                return;
            run->filename = result.filename;
            run->path = result.path;
            startMediaPass(run);
        });
}

void QueueManager::startMediaPass(const std::shared_ptr<PipelineRun> &run)
{
    MediaProcessorPass::Request request;
    request.ffmpegPath = BinaryManager::ffmpegToRun();
    request.path = run->path;
    request.quality = run->quality;
    request.videoId = run->media.metadata.videoId;
    request.duration = run->media.metadata.duration;
    request.isAudio = run->plan.audioOnly || run->plan.audioWithoutVideo;
    request.provenanceAddress = run->media.provenanceAddress;
    ProcessRunner *runner = startStep();
    releasing(runner, MediaProcessorPass::run(runner, request, run->context))
        .then(this, [this, run](const MediaProcessorPass::Result &result) {
            // Whatever the processor did, the file the engine wrote is there: only a cancel stops
            // the download now.
            if (!stepSucceeded(run, result))
                return;
            // MP4 content may have taken an ".mp4" name; the file is known by that name now.
            run->path = result.path;
            run->filename = QFileInfo(result.path).fileName();
            complete(run);
        });
}

bool QueueManager::stepSucceeded(const std::shared_ptr<PipelineRun> &run, const StepResult &result)
{
    if (result.cancelled() || !isCurrentPipeline(run->id, run->serial)) {
        endPipeline(run);
        return false;
    }
    if (result.succeeded())
        return true;
    // The page led the engine to this computer or the local network (a redirect, a media
    // address): the download is refused as a local address is, whatever the engine made of it.
    const QStringList refusedHosts = run->proxy ? run->proxy->refusedHosts() : QStringList();
    if (!refusedHosts.isEmpty()) {
        refuse(run, DownloadAdmission::Refusal::LocalURL, refusedHosts.first());
        return false;
    }
    const StepFailure &failure = *result.failure;
    // A step stopped by the watchdog fails in its own words; the row keeps saying why it stopped.
    if (!(run->watchdog && run->watchdog->fired()))
        run->context.change(failure.itemChange());
    failure.recordFailedDownload(run->url);
    endPipeline(run);
    return false;
}

void QueueManager::complete(const std::shared_ptr<PipelineRun> &run)
{
    DownloadCompletion::FinishedFile file;
    file.itemUrl = run->url;
    file.tag = run->tag;
    file.originalSource = run->originalSource;
    const VideoMetadata &metadata = run->media.metadata;
    file.videoId = metadata.videoId;
    file.title = metadata.title;
    file.uploadDate = metadata.uploadDate;
    file.handle = run->media.names.handle;
    file.displayName = run->media.names.displayName;
    file.isSocial = run->media.names.isSocial;
    file.provenanceAddress = run->media.provenanceAddress;
    file.libraryFolder = run->libraryFolder;
    file.filename = run->filename;

    // The checksum reads the whole file and the append reads the log: both off the GUI thread.
    // The file is finished and tagged by then; a cancel in the meantime leaves the row
    // "Cancelled", but the file is still logged: an unlogged file would be a stranger in the
    // library.
    QtConcurrent::run([log = &m_library.log(), file] {
        return DownloadCompletion::record(*log, file, DownloadCompletion::settleAndChecksum(file));
    })
        .then(this, [this, run, file](CSVLogger::LogOutcome logged) {
            if (logged == CSVLogger::LogOutcome::Failed && isCurrentPipeline(run->id, run->serial)) {
                // A file without its row would be a stranger in the library: the step fails,
                // and the failed-download record offers the retry.
                run->operation->fail(QStringLiteral("download log append failed"),
                                     {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(file.filename)}},
                                     {{QStringLiteral("file_path"), file.path()}});
                StepResult result;
                result.fail({DownloadCompletion::logFailedText, DownloadCompletion::logFailedStatus,
                             DownloadCompletion::logFailedText});
                stepSucceeded(run, result);
                return;
            }
            if (!isCurrentPipeline(run->id, run->serial)) {
                AppBus::shared().postDownloadComplete();
                return endPipeline(run);
            }

            const QUrl fileURL = QUrl::fromLocalFile(file.path());
            update(run->id, [&file, &fileURL](QueueItem &item) {
                item.state = DownloadState::complete();
                item.progress = 100;
                item.filename = file.filename;
                item.fileURL = fileURL;
                item.statusMessage = file.filename;
            });
            setMostRecent(fileURL, file.filename, file.videoId);

            const VideoMetadata &metadata = run->media.metadata;
            run->operation->succeed(
                QStringLiteral("download complete"),
                {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(file.filename)},
                 {QStringLiteral("extractor"), metadata.extractor.value_or(QString())}},
                {{QStringLiteral("file_path"), fileURL.toLocalFile()},
                 {QStringLiteral("url"), file.provenanceAddress},
                 {QStringLiteral("video_id"), file.videoId},
                 {QStringLiteral("title"), file.title},
                 {QStringLiteral("tag"), file.tag}});

            DownloadCompletion::announce(file.title);
            endPipeline(run);
        });
}

void QueueManager::onWatchdog(const QUuid &id, quint64 serial)
{
    if (!isCurrentPipeline(id, serial))
        return;
    if (m_currentRunner)
        m_currentRunner->cancel();
    update(id, [](QueueItem &item) {
        item.state = DownloadState::error(timedOutErrorText);
        item.statusMessage = timedOutStatusText;
        item.progress = 0;
    });
}

void QueueManager::endPipeline(const std::shared_ptr<PipelineRun> &run)
{
    if (run->watchdog) {
        run->watchdog->stop();
        run->watchdog->deleteLater();
    }
    run->proxy.reset();
    run->promise.finish();
}
