#pragma once

#include "core/download/DownloadPlan.h"
#include "core/download/MetadataProbe.h"
#include "core/download/StepContext.h"
#include "core/records/QueueItem.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DownloadWatchdog;
class EgressProxy;
class Library;
class ProcessRunner;
struct StepResult;
namespace DownloadAdmission {
enum class Refusal;
}

// The work of one queued download: admission, metadata probe and plan, engine run,
// media-processor pass and completion. The queue makes one for each run and hears of it only
// through its Queue links. Every step that waits ends in a continuation on the GUI thread, which
// first asks whether its item is still the queue's current download; a cancelled pipeline then
// ends without touching anything, so at most one pipeline works at any time. It deletes itself
// once it has ended.
class DownloadPipeline final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadPipeline)

public:
    using ItemEdit = std::function<void(QueueItem &)>;

    // What the pipeline sees of the queue that runs it. Each link stays callable after the queue
    // has gone, and then does nothing (or answers false).
    struct Queue
    {
        // Whether the queue still runs this download; a cancel or a retry under a new run ends it.
        std::function<bool()> isCurrent;
        // Whether the item is still in the list.
        std::function<bool()> isListed;
        // Applies one change to the item.
        std::function<void(const ItemEdit &)> edit;
        // The tools failed their integrity check: the queue raises its alert.
        std::function<void()> raiseIntegrityAlert;
        // The download's file is complete and logged.
        std::function<void(const QUrl &file, const QString &filename, const QString &videoId)> fileFinished;
    };

    // `library`: whose download log and original-source store record the finished file; it
    // outlives the pipeline and the workers it starts.
    DownloadPipeline(Queue queue, Library &library, std::chrono::milliseconds watchdogLimit, QObject *parent = nullptr);
    ~DownloadPipeline() override;

    // Starts on `item` as it is now (later edits of the item are not seen), downloading into
    // `libraryFolder`; a null item has left the list before its run began. The future finishes
    // when the pipeline has ended, however it ended.
    QFuture<void> start(const QueueItem *item, const QString &libraryFolder);
    // Asks the running child, if any, to end; its step then ends the pipeline.
    void cancelStep();

private:
    void refuse(DownloadAdmission::Refusal refusal, const QString &host);
    // A new runner for the next child, recorded as the current one so cancel and the watchdog
    // reach it.
    ProcessRunner *startStep();
    void startProbe();
    void startEngine();
    void startMediaPass();
    // Whether the pipeline goes on after a step; otherwise it has been ended, showing the step's
    // failure unless the item was cancelled.
    bool stepSucceeded(const StepResult &result);
    void complete();
    void onWatchdog();
    void end();

    Queue m_queue;
    QPointer<ProcessRunner> m_runner;
    QPointer<DownloadWatchdog> m_watchdog;

    // The item as it was when the pipeline began.
    QString m_url;
    QualityChoice m_quality = QualityChoice::Default;
    QString m_tag;
    QString m_listedTitle;
    std::optional<AudioFormat> m_audioFormat;
    std::optional<OriginalSourceDraft> m_originalSource;
    Library &m_library;
    QString m_libraryFolder;

    std::shared_ptr<DiagnosticsOperationHandle> m_operation;
    // Every engine run of the download goes through it while local addresses are refused.
    std::shared_ptr<EgressProxy> m_proxy;
    StepContext m_context;
    QPromise<void> m_promise;

    // What the steps learned.
    MetadataProbe::ProbedMedia m_media;
    DownloadPlan::Plan m_plan;
    QString m_filename;
    QString m_path;
};
