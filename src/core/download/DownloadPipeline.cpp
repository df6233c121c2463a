#include "core/download/DownloadPipeline.h"

#include "core/base/AppBus.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/DiagnosticsScrubber.h"
#include "core/base/EgressProxy.h"
#include "core/base/WorkPool.h"
#include "core/download/DownloadAdmission.h"
#include "core/download/DownloadCompletion.h"
#include "core/download/DownloadWatchdog.h"
#include "core/download/EngineRun.h"
#include "core/download/MediaProcessorPass.h"
#include "core/download/StreamResolver.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ProcessRunner.h"

#include <QFileInfo>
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

DownloadPipeline::DownloadPipeline(Queue queue, Library &library, std::chrono::milliseconds watchdogLimit,
                                   QObject *parent)
    : QObject(parent)
    , m_queue(std::move(queue))
    , m_library(library)
{
    m_promise.start();
    m_watchdog = new DownloadWatchdog(watchdogLimit, [this] { onWatchdog(); }, this);
}

DownloadPipeline::~DownloadPipeline() = default;

QFuture<void> DownloadPipeline::start(const QueueItem *item, const QString &libraryFolder)
{
    QFuture<void> ended = m_promise.future();
    m_watchdog->start();
    if (!item) {
        end();
        return ended;
    }
    m_url = item->url;
    m_quality = item->quality;
    m_tag = item->tag;
    m_listedTitle = item->listedTitle;
    m_audioFormat = item->audioFormat;
    m_originalSource = item->originalSource;
    // One folder for the whole download: a library switch meanwhile applies to the next one.
    m_libraryFolder = libraryFolder;

    m_operation = DiagnosticsManager::shared().beginOperation(
        DiagnosticsCategory::Download, QStringLiteral("download item"),
        {{QStringLiteral("url"), DiagnosticsScrubber::urlSummary(m_url)},
         {QStringLiteral("quality"), toString(m_quality)}},
        {{QStringLiteral("url"), m_url}});

    // The steps' continuations may outlive the pipeline: the context holds the queue's links,
    // never the pipeline itself.
    m_context.operation = m_operation;
    m_context.isCurrent = m_queue.isCurrent;
    m_context.changeItem = [edit = m_queue.edit](const ItemChange &change) {
        edit([change](QueueItem &item) { change.applyTo(item); });
    };

    const DownloadAdmission::AddressVerdict address = DownloadAdmission::checkAddress(m_url);
    if (address.refusal) {
        refuse(*address.refusal, address.host);
        return ended;
    }
    // The integrity checks read whole tool files; they run off the GUI thread, and so does the
    // test that the library folder can be written.
    WorkPool::run([folder = m_libraryFolder] {
        return std::pair(DownloadAdmission::checkTools(), Library::canWriteIn(folder));
    }).then(this, [this, host = address.host](const std::pair<std::optional<DownloadAdmission::Refusal>, bool> &checked) {
            const auto &[refusal, writable] = checked;
            // Still waiting while the tools were checked, the item could be cancelled or removed.
            // A removed item ends as one that was gone before its pipeline began, but its
            // operation has begun by now and is closed.
            if (!m_queue.isListed()) {
                m_operation->fail(QStringLiteral("download item removed"));
                return end();
            }
            if (!m_queue.isCurrent())
                return end();
            if (refusal)
                return refuse(*refusal, host);
            if (!writable) {
                m_operation->fail(QStringLiteral("library folder not writable"));
                StepResult result;
                result.fail({Library::unwritableText, Library::unwritableText, std::nullopt});
                stepSucceeded(result);
                return;
            }
            m_queue.edit([](QueueItem &item) {
                item.state = DownloadState::fetchingMetadata();
                item.statusMessage = QStringLiteral("Fetching media info...");
            });
            startProbe();
        });
    return ended;
}

void DownloadPipeline::cancelStep()
{
    if (m_runner)
        m_runner->cancel();
}

void DownloadPipeline::refuse(DownloadAdmission::Refusal refusal, const QString &host)
{
    const DownloadAdmission::RefusalReport report = DownloadAdmission::report(refusal, host);
    m_operation->fail(report.diagnosticsMessage, report.scrubbed, report.extra);
    if (report.raisesIntegrityAlert)
        m_queue.raiseIntegrityAlert();
    m_queue.edit([&report](QueueItem &item) {
        item.state = DownloadState::error(report.itemText);
        item.statusMessage = report.itemText;
    });
    end();
}

ProcessRunner *DownloadPipeline::startStep()
{
    auto *runner = new ProcessRunner;
    m_runner = runner;
    return runner;
}

void DownloadPipeline::startProbe()
{
    m_proxy = EgressProxy::whileRefusing();
    ProcessRunner *runner = startStep();
    runner->setBaseEnvironment(EgressProxy::engineEnvironment(m_proxy.get()));
    releasing(runner, MetadataProbe::run(runner, BinaryManager::resolvedYtdlpPath(), m_url, m_context,
                                          m_listedTitle))
        .then(this, [this](const MetadataProbe::Result &result) {
            if (!stepSucceeded(result))
                return;
            m_media = result.media;
            DownloadPlan::Request request;
            request.queuedUrl = m_url;
            request.quality = m_quality;
            request.audioFormat = m_audioFormat;
            request.media = m_media;
            request.outputDir = m_libraryFolder;
            request.ffmpegPath = BinaryManager::ffmpegToRun();
            DownloadPlan::prepare(this, request, m_context, vetted(&StreamResolver::fetchSubstackMuxURL))
                .then(this, [this](const DownloadPlan::Result &planned) {
                    if (!stepSucceeded(planned))
                        return;
                    m_plan = planned.plan;
                    startEngine();
                });
        });
}

void DownloadPipeline::startEngine()
{
    EngineRun::Request request;
    request.enginePath = BinaryManager::resolvedYtdlpPath();
    request.plan = m_plan;
    request.videoId = m_media.metadata.videoId;
    request.outputDir = m_libraryFolder;
    ProcessRunner *runner = startStep();
    runner->setBaseEnvironment(EgressProxy::engineEnvironment(m_proxy.get()));
    releasing(runner, EngineRun::run(runner, request, m_context))
        .then(this, [this](const EngineRun::Result &result) {
            if (!stepSucceeded(result))
                return;
            m_filename = result.filename;
            m_path = result.path;
            startMediaPass();
        });
}

void DownloadPipeline::startMediaPass()
{
    MediaProcessorPass::Request request;
    request.ffmpegPath = BinaryManager::ffmpegToRun();
    request.path = m_path;
    request.quality = m_quality;
    request.videoId = m_media.metadata.videoId;
    request.duration = m_media.metadata.duration;
    request.isAudio = m_plan.audioOnly || m_plan.audioWithoutVideo;
    request.provenanceAddress = m_media.provenanceAddress;
    ProcessRunner *runner = startStep();
    releasing(runner, MediaProcessorPass::run(runner, request, m_context))
        .then(this, [this](const MediaProcessorPass::Result &result) {
            // Whatever the processor did, the file the engine wrote is there: only a cancel stops
            // the download now.
            if (!stepSucceeded(result))
                return;
            // MP4 content may have taken an ".mp4" name; the file is known by that name now.
            m_path = result.path;
            m_filename = QFileInfo(result.path).fileName();
            complete();
        });
}

bool DownloadPipeline::stepSucceeded(const StepResult &result)
{
    if (result.cancelled() || !m_queue.isCurrent()) {
        end();
        return false;
    }
    if (result.succeeded())
        return true;
    // The page led the engine to this computer or the local network (a redirect, a media
    // address): the download is refused as a local address is, whatever the engine made of it.
    const QStringList refusedHosts = m_proxy ? m_proxy->refusedHosts() : QStringList();
    if (!refusedHosts.isEmpty()) {
        refuse(DownloadAdmission::Refusal::LocalURL, refusedHosts.first());
        return false;
    }
    const StepFailure &failure = *result.failure;
    // A step stopped by the watchdog fails in its own words; the row keeps saying why it stopped.
    if (!(m_watchdog && m_watchdog->fired()))
        m_context.change(failure.itemChange());
    failure.recordFailedDownload(m_url);
    end();
    return false;
}

void DownloadPipeline::complete()
{
    DownloadCompletion::FinishedFile file;
    file.itemUrl = m_url;
    file.tag = m_tag;
    file.originalSource = m_originalSource;
    const VideoMetadata &metadata = m_media.metadata;
    file.videoId = metadata.videoId;
    file.title = metadata.title;
    file.uploadDate = metadata.uploadDate;
    file.handle = m_media.names.handle;
    file.displayName = m_media.names.displayName;
    file.isSocial = m_media.names.isSocial;
    file.provenanceAddress = m_media.provenanceAddress;
    file.libraryFolder = m_libraryFolder;
    file.filename = m_filename;

    // The checksum reads the whole file and the append reads the log: both off the GUI thread.
    // The file is finished and tagged by then; a cancel in the meantime leaves the row
    // "Cancelled", but the file is still logged: an unlogged file would be a stranger in the
    // library.
    WorkPool::run([library = &m_library, file] {
        return DownloadCompletion::record(library->log(), library->originalSources(), file,
                                          DownloadCompletion::settleAndChecksum(file));
    })
        .then(this, [this, file](CSVLogger::LogOutcome logged) {
            if (logged == CSVLogger::LogOutcome::Failed && m_queue.isCurrent()) {
                // A file without its row would be a stranger in the library: the step fails,
                // and the failed-download record offers the retry.
                m_operation->fail(QStringLiteral("download log append failed"),
                                  {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(file.filename)}},
                                  {{QStringLiteral("file_path"), file.path()}});
                StepResult result;
                result.fail({DownloadCompletion::logFailedText, DownloadCompletion::logFailedStatus,
                             DownloadCompletion::logFailedText});
                stepSucceeded(result);
                return;
            }
            if (!m_queue.isCurrent()) {
                AppBus::shared().postDownloadComplete();
                return end();
            }

            const QUrl fileURL = QUrl::fromLocalFile(file.path());
            m_queue.edit([&file, &fileURL](QueueItem &item) {
                item.state = DownloadState::complete();
                item.progress = 100;
                item.filename = file.filename;
                item.fileURL = fileURL;
                item.statusMessage = file.filename;
            });
            m_queue.fileFinished(fileURL, file.filename, file.videoId);

            const VideoMetadata &metadata = m_media.metadata;
            m_operation->succeed(
                QStringLiteral("download complete"),
                {{QStringLiteral("file_ext"), DiagnosticsScrubber::fileType(file.filename)},
                 {QStringLiteral("extractor"), metadata.extractor.value_or(QString())}},
                {{QStringLiteral("file_path"), fileURL.toLocalFile()},
                 {QStringLiteral("url"), file.provenanceAddress},
                 {QStringLiteral("video_id"), file.videoId},
                 {QStringLiteral("title"), file.title},
                 {QStringLiteral("tag"), file.tag}});

            DownloadCompletion::announce(m_library.settings(), file.title);
            end();
        });
}

void DownloadPipeline::onWatchdog()
{
    if (!m_queue.isCurrent())
        return;
    cancelStep();
    m_queue.edit([](QueueItem &item) {
        item.state = DownloadState::error(timedOutErrorText);
        item.statusMessage = timedOutStatusText;
        item.progress = 0;
    });
}

void DownloadPipeline::end()
{
    if (m_watchdog)
        m_watchdog->stop();
    m_proxy.reset();
    m_promise.finish();
    deleteLater();
}
