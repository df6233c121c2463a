// The pipeline of one download run by the queue, with shell scripts standing in for the engine
// and the media processor: admission, the hand-over between steps, cancel, the watchdog and the
// completion's records.
#include "WaitFor.h"
#include "LocalHttpServer.h"
#include "TempHome.h"

#include "core/base/AddressAdmission.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/DesktopNotices.h"
#include "core/base/DiagnosticsManager.h"
#include "core/download/DownloadCompletion.h"
#include "core/download/DownloadWatchdog.h"
#include "core/download/QueueManager.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/DownloadErrorClassifier.h"
#include "core/tools/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Probe lines of a fake engine, each value as JSON: id, title, uploader id, channel, uploader,
// date, description, codec, extension, duration, page address, extractor.
const QByteArray probeLines = R"("abc123"\n"A clip"\n"NA"\n"NA"\n"Someone"\n"2024-01-02"\n"NA"\n)"
                              R"("h264"\n"mp4"\n2.0\n"https://example.com/watch/abc123"\n"generic"\n)";

// The engine: prints the probe's lines, or writes "<template with mp4>" for a download.
QByteArray engineScript(const QByteArray &onProbe, const QByteArray &onDownload)
{
    return "case \"$*\" in *--print*) " + onProbe + " ;; esac\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
           "file=$(printf '%s' \"$out\" | sed 's/%(ext)s/mp4/')\n" + onDownload + "\n";
}

const QByteArray writesFile =
    "mkdir -p \"$(dirname \"$file\")\"; printf 'media bytes' > \"$file\"; echo '[download] 100% of 11B'";

// The media processor: copies its input to its last argument, as a tag pass would.
const QByteArray copyingProcessor = "for last; do :; done\ncp \"$2\" \"$last\"\n";

std::string text(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

std::string text(const DownloadState &state)
{
    return std::to_string(int(state.kind())) + " " + state.errorMessage().toStdString();
}

struct RecordedNotices : DesktopNotices
{
    void playSound(const QString &name) override { sounds << name; }
    void showNotification(const QString &title, const QString &body) override { notices << title + QStringLiteral("|") + body; }
    bool applicationIsActive() const override { return active; }

    QStringList sounds;
    QStringList notices;
    bool active = true;
};

} // namespace

class QueueManagerPipelineTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        DiagnosticsManager::shared().clear();
        // No system tools: the scripts in the tool folder are the only ones.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("emptyroot")));
        auto notices = std::make_unique<RecordedNotices>();
        m_notices = notices.get();
        DesktopNotices::install(std::move(notices));
        m_completions = std::make_unique<QSignalSpy>(&AppBus::shared(), &AppBus::downloadComplete);
    }
    void TearDown() override
    {
        DesktopNotices::install(nullptr);
        BinaryManager::setSystemRoot({});
        DiagnosticsManager::shared().flush();
        TempHomeTest::TearDown();
    }

    void installTool(const QString &name, const QByteArray &body)
    {
        const QString path = writeFile(QDir(BinaryManager::binDir()).filePath(name), "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    void installTools(const QByteArray &engine, const QByteArray &processor = copyingProcessor)
    {
        installTool(QStringLiteral("yt-dlp"), engine);
        installTool(QStringLiteral("ffmpeg"), processor);
    }

    QUuid enqueue(const QString &url, QualityChoice quality = QualityChoice::Highest)
    {
        QueueItem item;
        item.url = url;
        item.quality = quality;
        item.statusMessage = QStringLiteral("Queued");
        item.originalSource = m_draft;
        m_queue.enqueue(item);
        return item.id;
    }

    const QueueItem &waitFinished(const QUuid &id)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QueueManager::isFinished(m_queue.item(id)->state); }, kEventLimitMs))
            << m_queue.item(id)->statusMessage.toStdString();
        return *m_queue.item(id);
    }

    bool waitIdle()
    {
        return QTest::qWaitFor([&] { return !m_queue.currentItemId(); }, kEventLimitMs);
    }

    // The messages of the download operations' events, oldest first.
    static QStringList downloadEvents()
    {
        DiagnosticsManager::shared().flush();
        QStringList messages;
        for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
            if (event.persisted.category == DiagnosticsCategory::Download)
                messages << event.persisted.message;
        }
        return messages;
    }

    QStringList logRows()
    {
        QStringList rows;
        for (const LoggedRow &row : library().log().readEntries())
            rows << row.fields().join(QLatin1Char(','));
        return rows;
    }

    QueueManager m_queue{library()};
    RecordedNotices *m_notices = nullptr;
    std::unique_ptr<QSignalSpy> m_completions;
    std::optional<OriginalSourceDraft> m_draft;
};

TEST_F(QueueManagerPipelineTest, RefusalsBeforeAnyChildProcess)
{
    struct Case
    {
        const char *name;
        const char *url;
        bool engine;     // an engine in the tool folder
        bool processor;  // a media processor in the tool folder
        bool damage;     // pins that no longer match
        const char *text;
        bool alert;
        const char *event;
    };
    const Case cases[] = {
        {"ftp", "ftp://example.com/v", true, true, false, "Invalid URL", false, "invalid url"},
        {"no scheme", "example.com/v", true, true, false, "Invalid URL", false, "invalid url"},
        {"loopback", "http://127.0.0.2:8000/v", true, true, false, "Local URLs are not supported", false,
         "local url rejected"},
        {"no engine", "https://example.com/v", false, false, false, "yt-dlp is damaged — try reinstalling",
         true, "yt-dlp integrity check failed"},
        {"no processor", "https://example.com/v", true, false, false,
         "ffmpeg not found — run: sudo apt install ffmpeg", false, "ffmpeg not found"},
        {"damaged", "https://example.com/v", true, true, true, "yt-dlp is damaged — try reinstalling", true,
         "yt-dlp integrity check failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(BinaryManager::binDir()).removeRecursively();
        QDir(BinaryManager::hashDir()).removeRecursively();
        if (c.engine)
            installTool(QStringLiteral("yt-dlp"), "exit 0\n");
        if (c.processor)
            installTool(QStringLiteral("ffmpeg"), "exit 0\n");
        if (c.damage) {
            writeFile(BinaryManager::pinPath(QStringLiteral("yt-dlp")), QByteArray(64, '0'));
            writeFile(BinaryManager::pinPath(QStringLiteral("ffmpeg")), QByteArray(64, '0'));
        }
        QueueManager queue{library()};
        QSignalSpy alerts(&queue, &QueueManager::integrityFailedChanged);
        QueueItem item;
        item.url = QString::fromUtf8(c.url);
        queue.enqueue(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.currentItemId(); }, kEventLimitMs));

        const QueueItem &refused = queue.items().first();
        EXPECT_EQ(text(refused.state), text(DownloadState::error(QString::fromUtf8(c.text))));
        EXPECT_EQ(refused.statusMessage, QString::fromUtf8(c.text));
        EXPECT_EQ(queue.integrityFailed(), c.alert);
        EXPECT_EQ(alerts.count(), c.alert ? 1 : 0);
        EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
        EXPECT_EQ(text(downloadEvents().mid(downloadEvents().size() - 2)),
                  text(QStringList{QStringLiteral("download item started"), QString::fromUtf8(c.event)}));
    }
}

TEST_F(QueueManagerPipelineTest, ALibrarySwitchDuringADownloadLeavesItWhereItStarted)
{
    // The probe takes a moment, so that the switch lands while the download runs.
    installTools(engineScript("sleep 0.5; printf '" + probeLines + "'; exit 0", writesFile));
    const QString started = library().folder();
    const QString chosen = homePath(QStringLiteral("Other library"));
    QSignalSpy switched(&library(), &Library::folderChanged);

    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_queue.item(id)->state == DownloadState::fetchingMetadata(); }, kEventLimitMs));
    library().setFolder(chosen);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(library().folder(), chosen);

    const QueueItem &item = waitFinished(id);
    ASSERT_EQ(text(item.state), text(DownloadState::complete())) << item.state.errorMessage().toStdString();
    const QString path = QDir(started).filePath(item.filename);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(item.fileURL, QUrl::fromLocalFile(path));
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("/") + item.filename));

    // The row is in the log of the library the download started in, and in the master log.
    const QByteArray startedLog = readFile(Library::logPathIn(started));
    EXPECT_TRUE(startedLog.contains(item.filename.toUtf8())) << startedLog.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Library::logPathIn(chosen)));
    EXPECT_TRUE(readFile(CSVLogger::masterLogPath()).contains(item.filename.toUtf8()));
}

// A download asked for while the library folder moves starts once the move has ended, in the new
// folder: its file and row land beside the moved log, and the old folder is left empty.
TEST_F(QueueManagerPipelineTest, ADownloadAskedForDuringALibraryMoveLandsInTheLibraryTheMoveEndsIn)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    const QString old = library().folder();
    writeFile(old + QStringLiteral("/earlier [e1].mp4"), "e");
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("h"),
         .displayName = QStringLiteral("N"),
         .title = QStringLiteral("T"),
         .url = QStringLiteral("u"),
         .videoId = QStringLiteral("e1"),
         .filename = QStringLiteral("earlier [e1].mp4")}),
              CSVLogger::LogOutcome::Appended);
    const QByteArray earlierRow = readFile(library().log().csvPath());

    library().setMoving(true);
    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    drainSharedPool(); // a start would have shown by now
    EXPECT_FALSE(m_queue.currentItemId().has_value());
    EXPECT_EQ(m_queue.item(id)->state.kind(), DownloadState::Kind::Idle);

    const QString moved = homePath(QStringLiteral("Moved library"));
    const LibraryMove::Result result = LibraryMove::run(library(), moved, [this] { return m_queue.currentItemId().has_value(); });
    ASSERT_EQ(result.outcome, LibraryMove::Outcome::Moved);
    EXPECT_EQ(result.moved, result.total);
    library().setFolder(moved);
    library().setMoving(false);

    const QueueItem &item = waitFinished(id);
    ASSERT_EQ(text(item.state), text(DownloadState::complete())) << item.state.errorMessage().toStdString();
    EXPECT_EQ(item.fileURL, QUrl::fromLocalFile(moved + u'/' + item.filename));
    EXPECT_TRUE(QFileInfo::exists(moved + u'/' + item.filename));
    EXPECT_EQ(QDir(old).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    const QByteArray log = readFile(Library::logPathIn(moved));
    ASSERT_TRUE(log.startsWith(earlierRow)) << log.toStdString();
    const QList<LoggedRow> rows = library().log().readEntries();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).row.filename, item.filename);
    EXPECT_EQ(readFile(CSVLogger::masterLogPath()), log);
    ASSERT_TRUE(waitIdle());
}

// The other order: a move asked for while a download runs does not happen; the download ends in
// the library it started in.
TEST_F(QueueManagerPipelineTest, AMoveAskedForDuringADownloadLeavesTheLibraryWhole)
{
    installTools(engineScript("sleep 0.5; printf '" + probeLines + "'; exit 0", writesFile));
    const QString old = library().folder();
    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_queue.item(id)->state == DownloadState::fetchingMetadata(); }, kEventLimitMs));
    const QString moved = homePath(QStringLiteral("Moved library"));
    EXPECT_EQ(LibraryMove::run(library(), moved, [this] { return m_queue.currentItemId().has_value(); }).outcome,
              LibraryMove::Outcome::DownloadRunning);

    const QueueItem &item = waitFinished(id);
    ASSERT_EQ(text(item.state), text(DownloadState::complete())) << item.state.errorMessage().toStdString();
    EXPECT_EQ(library().folder(), old);
    EXPECT_TRUE(QFileInfo::exists(old + u'/' + item.filename));
    EXPECT_EQ(library().log().readEntries().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Library::logPathIn(moved)));
    ASSERT_TRUE(waitIdle());
}

TEST_F(QueueManagerPipelineTest, CompletionRecordsTheFileAndTellsTheUser)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    FailedDownloadStore::log(QStringLiteral("https://example.com/watch/abc123"), QStringLiteral("Download failed"));
    m_draft = OriginalSourceDraft{};
    m_draft->category = SourceCategory::FilmTV;
    m_draft->title = QStringLiteral("The Film");
    m_notices->active = false;
    settings().setNotificationShowTitle(false);

    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    const QueueItem &item = waitFinished(id);
    ASSERT_EQ(text(item.state), text(DownloadState::complete())) << item.state.errorMessage().toStdString();
    EXPECT_EQ(item.progress, 100);
    EXPECT_TRUE(item.filename.contains(QStringLiteral("[abc123]"))) << item.filename.toStdString();
    EXPECT_EQ(item.statusMessage, item.filename);
    const QString path = QDir(library().folder()).filePath(item.filename);
    EXPECT_EQ(item.fileURL, QUrl::fromLocalFile(path));
    EXPECT_EQ(m_queue.mostRecentFile(), QUrl::fromLocalFile(path));
    EXPECT_EQ(m_queue.mostRecentFilename(), item.filename);
    EXPECT_EQ(m_queue.mostRecentVideoId(), QStringLiteral("abc123"));

    const QList<LoggedRow> rows = library().log().readEntries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row.sha256, FileDigest::sha256Hex(path));
    EXPECT_EQ(rows.first().row.url, QStringLiteral("https://example.com/watch/abc123"));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    const auto source = library().originalSources().lookup(QStringLiteral("abc123"), std::nullopt);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->title, QStringLiteral("The Film"));

    EXPECT_EQ(text(m_notices->sounds), "Glass");
    EXPECT_EQ(text(m_notices->notices), "Download complete|");
    EXPECT_EQ(m_completions->count(), 1);
    EXPECT_EQ(downloadEvents().value(downloadEvents().size() - 1).toStdString(), "download complete");
    ASSERT_TRUE(waitIdle());
}

// The record goes to the store of the library the queue was handed, as the row goes to its log,
// even while another library object is alive.
TEST_F(QueueManagerPipelineTest, TheOriginalSourceGoesToTheStoreOfTheQueuesLibrary)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    Library &queued = library();
    // Loaded now, from this test's home, so that only an event appended through this store can
    // show in it.
    queued.originalSources().load();
    ASSERT_FALSE(queued.originalSources().lookup(QStringLiteral("abc123"), std::nullopt));
    Library newer{settings()};
    m_draft = OriginalSourceDraft{};
    m_draft->category = SourceCategory::FilmTV;
    m_draft->title = QStringLiteral("The Film");

    const QueueItem &item = waitFinished(enqueue(QStringLiteral("https://example.com/watch/abc123")));
    ASSERT_EQ(text(item.state), text(DownloadState::complete())) << item.state.errorMessage().toStdString();
    const auto source = queued.originalSources().lookup(QStringLiteral("abc123"), std::nullopt);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->title, QStringLiteral("The Film"));
    ASSERT_TRUE(waitIdle());
}

// A file must not be shown as complete without its row: an append that fails is a failed step
// that says so, its file leaves the library, and the failed-download record's retry downloads and
// logs it once the log can be written.
TEST_F(QueueManagerPipelineTest, ARowThatCannotBeLoggedFailsTheDownload)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    QDir().mkpath(library().log().csvPath()); // a folder where the log should be: no append can open it

    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    const QueueItem &item = waitFinished(id);
    EXPECT_EQ(text(item.state), text(DownloadState::error(DownloadCompletion::logFailedText)));
    EXPECT_EQ(item.statusMessage, DownloadCompletion::logFailedStatus);
    const QList<FailedDownload> failed = FailedDownloadStore::load();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().url, QStringLiteral("https://example.com/watch/abc123"));
    EXPECT_TRUE(m_notices->sounds.isEmpty());
    EXPECT_EQ(m_completions->count(), 0);
    EXPECT_TRUE(downloadEvents().contains(QStringLiteral("download log append failed"))) << text(downloadEvents());
    EXPECT_FALSE(downloadEvents().contains(QStringLiteral("download complete")));
    ASSERT_TRUE(waitIdle());
    // The row shows the log's failure, not advice about the address.
    EXPECT_EQ(classifyDownloadError(item.state.errorMessage()).message,
              QStringLiteral("Could not record the download in the library log -- check free space, then try again."));
    const QDir folder(library().folder());
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList()) << "a file without its row stayed";

    QDir(library().log().csvPath()).removeRecursively();
    const QueueItem &retried = waitFinished(enqueue(failed.first().url));
    ASSERT_EQ(text(retried.state), text(DownloadState::complete()));
    const QList<LoggedRow> rows = library().log().readEntries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row.filename, retried.filename);
    EXPECT_TRUE(folder.exists(retried.filename));
}

// A library folder that cannot be written (here one that /proc would hold, which no one can write)
// fails the download before anything runs, in words that say so.
TEST_F(QueueManagerPipelineTest, AFolderThatCannotBeWrittenFailsTheDownloadSayingSo)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    library().setFolder(QStringLiteral("/proc/corvantis-library"));
    const QueueItem &item = waitFinished(enqueue(QStringLiteral("https://example.com/watch/abc123")));
    EXPECT_EQ(text(item.state), text(DownloadState::error(Library::unwritableText)));
    EXPECT_EQ(classifyDownloadError(item.state.errorMessage()).message,
              QStringLiteral("The library folder cannot be written -- choose another folder in Settings."));
    EXPECT_TRUE(downloadEvents().contains(QStringLiteral("library folder not writable"))) << text(downloadEvents());
    ASSERT_TRUE(waitIdle());
}

TEST_F(QueueManagerPipelineTest, EngineFailureShowsItsTextAndKeepsTheAddress)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0",
                              "echo 'ERROR: Requested format is not available' >&2; exit 1"));
    const QUuid failing = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    const QUuid next = enqueue(QStringLiteral("https://example.com/watch/next"));

    const QueueItem &item = waitFinished(failing);
    EXPECT_EQ(text(item.state), text(DownloadState::error(QStringLiteral("Download failed. Try Update Core (yt-dlp) in help/faq."))));
    EXPECT_EQ(item.statusMessage, QStringLiteral("Download failed"));
    const QList<FailedDownload> failed = FailedDownloadStore::load();
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.last().url, QStringLiteral("https://example.com/watch/abc123"));
    EXPECT_EQ(failed.last().error, QStringLiteral("ERROR: Requested format is not available"));
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(m_completions->count(), 0);
    // The queue goes on to the next item.
    waitFinished(next);
}

TEST_F(QueueManagerPipelineTest, CancelDuringTheProbeLeavesNoTrace)
{
    const QString pidFile = homePath(QStringLiteral("probe.pid"));
    installTools(engineScript("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 30", writesFile));
    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(waitFor([&] { return m_queue.item(id)->state == DownloadState::fetchingMetadata(); }));
    // The probe's child is running.
    ASSERT_TRUE(waitFor([&] { return !readFile(pidFile).trimmed().isEmpty(); }));
    const pid_t probe = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(probe, 0);

    m_queue.cancelCurrent();
    EXPECT_FALSE(m_queue.currentItemId());
    // The stopped probe ends (and is reaped), and its pipeline with it.
    ASSERT_TRUE(waitFor([probe] { return ::kill(probe, 0) != 0; }));
    drainSharedPool();
    EXPECT_EQ(m_queue.item(id)->state, DownloadState::error(QStringLiteral("Cancelled")));
    EXPECT_EQ(m_queue.item(id)->statusMessage, QStringLiteral("Cancelled"));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
    EXPECT_EQ(text(downloadEvents()), "download item started");
}

TEST_F(QueueManagerPipelineTest, WatchdogDuringTheMediaPassStillCompletesTheDownload)
{
    const QString passStarted = homePath(QStringLiteral("pass-started"));
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile),
                 "touch '" + passStarted.toUtf8() + "'; exec sleep 30\n");
    // The limit is reached by hand once the media pass runs, never by the clock on the way there.
    m_queue.setWatchdogLimit(std::chrono::hours(1));

    const QUuid id = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(passStarted); }, kEventLimitMs));
    auto *watchdog = m_queue.findChild<DownloadWatchdog *>();
    ASSERT_NE(watchdog, nullptr);
    watchdog->expire();
    // The time-out texts show while the stopped pass winds up; the download then completes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_queue.item(id)->state.isError(); }, kEventLimitMs));
    EXPECT_EQ(m_queue.item(id)->statusMessage.toStdString(), "timed out after 15 minutes");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(text(m_queue.item(id)->state), text(DownloadState::complete()));
    EXPECT_EQ(library().log().readEntries().size(), 1);
    EXPECT_TRUE(downloadEvents().contains(QStringLiteral("embedded metadata write failed"))) << text(downloadEvents());
}

TEST_F(QueueManagerPipelineTest, AnItemRemovedBeforeItsPipelineBeganIsSkipped)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    const QUuid first = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    // Made current, but its pipeline has not begun: idle, so it can still be removed.
    m_queue.remove(first);
    EXPECT_EQ(m_queue.item(first), nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(downloadEvents().isEmpty()) << text(downloadEvents());
}

TEST_F(QueueManagerPipelineTest, AnItemRemovedDuringTheToolCheckClosesItsOperation)
{
    installTools(engineScript("printf '" + probeLines + "'; exit 0", writesFile));
    // A large media processor keeps the integrity check busy long enough to remove the item.
    QFile processor(QDir(BinaryManager::binDir()).filePath(QStringLiteral("ffmpeg")));
    ASSERT_TRUE(processor.resize(qint64(256) << 20));
    const QUuid first = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(QTest::qWaitFor([] { return downloadEvents().contains(QStringLiteral("download item started")); }, kEventLimitMs));
    ASSERT_EQ(m_queue.item(first)->state, DownloadState::idle());

    m_queue.remove(first);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(downloadEvents(), QStringList({QStringLiteral("download item started"), QStringLiteral("download item removed")}));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
}

TEST_F(QueueManagerPipelineTest, DestroyingTheQueueStopsTheRunningChild)
{
    const QString marker = homePath(QStringLiteral("stopped"));
    const QString pidFile = homePath(QStringLiteral("probe.pid"));
    // The sleep it waits for goes with it, so that nothing of the test outlives it.
    installTools(engineScript("sleep 30 & trap 'kill $!; echo stopped > " + marker.toUtf8()
                                  + "; exit 143' TERM; echo $$ > '" + pidFile.toUtf8() + "'; wait",
                              writesFile));
    auto queue = std::make_unique<QueueManager>(library());
    QueueItem item;
    item.url = QStringLiteral("https://example.com/watch/abc123");
    queue->enqueue(item);
    ASSERT_TRUE(waitFor([&] { return queue->items().first().state == DownloadState::fetchingMetadata(); }));
    // The probe's child is running, its trap set.
    ASSERT_TRUE(waitFor([&] { return !readFile(pidFile).trimmed().isEmpty(); }));
    const pid_t probe = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(probe, 0);

    queue.reset();
    EXPECT_TRUE(waitFor([&] { return QFile::exists(marker); }));
    // Late continuations of the ended pipeline find nothing to change.
    EXPECT_TRUE(waitFor([probe] { return ::kill(probe, 0) != 0; }));
    drainSharedPool();
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
}

TEST_F(QueueManagerPipelineTest, AnImageDownloadRunsBesideTheQueuedDownload)
{
    LocalHttpServer server;
    server.setFile(QStringLiteral("/photo.jpg"), QByteArray("\xff\xd8\xff\xe0 jpeg bytes"), 200, "image/jpeg");
    AddressAdmission::setLocalAddressesAllowed(true);
    QDir().mkpath(library().folder());
    installTools(engineScript("exec sleep 30", writesFile));

    const QUuid queued = enqueue(QStringLiteral("https://example.com/watch/abc123"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_queue.item(queued)->state == DownloadState::fetchingMetadata(); }, kEventLimitMs));
    ASSERT_TRUE(QueueManager::isImageURL(server.address(QStringLiteral("/photo.jpg"))));
    m_queue.downloadImage(QStringLiteral("  ") + server.address(QStringLiteral("/photo.jpg")) + QStringLiteral("\n"), QStringLiteral("stills"));
    m_queue.downloadImage(server.address(QStringLiteral("/missing.jpg")), QStringLiteral("stills"));
    m_queue.downloadImage(QStringLiteral("   "), QStringLiteral("stills")); // nothing to fetch
    ASSERT_EQ(m_queue.items().size(), 3);
    const QUuid image = m_queue.items().at(1).id;
    const QUuid missing = m_queue.items().at(2).id;

    const QueueItem &saved = waitFinished(image);
    EXPECT_EQ(text(saved.state), text(DownloadState::complete()));
    EXPECT_EQ(saved.tag, QStringLiteral("stills"));
    ASSERT_TRUE(saved.fileURL);
    EXPECT_TRUE(QFile::exists(saved.fileURL->toLocalFile()));
    EXPECT_EQ(m_queue.mostRecentFilename(), saved.filename);
    EXPECT_EQ(text(waitFinished(missing).state), text(DownloadState::error(QStringLiteral("HTTP 404"))));
    // The queued download still runs, its turn untouched by the images.
    EXPECT_EQ(m_queue.currentItemId(), queued);
    m_queue.cancelCurrent();
    AddressAdmission::setLocalAddressesAllowed(false);
}
