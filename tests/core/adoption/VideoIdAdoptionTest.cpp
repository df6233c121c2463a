/*
 * Exercises the adoption of a local video file by its id: the engine is asked for the video's
 * details, a row goes into the library's log, and then the source address is embedded in the file.
 * A shell script stands in for the engine, found under a system root inside the temporary home, so
 * each test decides the output, the exit code and the delay. Results are read back from the log,
 * the file's tag and the last diagnostics event. The order of the steps matters: a failed lookup
 * leaves no row, while a failed tag leaves the row in place.
 */
#include "core/adoption/VideoIdAdoption.h"

#include "core/adoption/AdoptionPlan.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/Endpoints.h"
#include "core/media/MetadataTagger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"

#include "AdoptionTestSupport.h"
#include "EngineStandIn.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kWatchBase = QStringLiteral("http://127.0.0.1:9/watch");

// A stand-in engine where the locator looks for the system's: it records its arguments, one a
// line, and then runs the test's script.
class VideoIdAdoptionTest : public TempHomeTest
{
public:
    // The base must come first, since homePath needs the temporary home. TearDown goes the other
    // way round, so the overrides no longer point into the home when it goes.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        Endpoints::setOverride(Endpoint::WatchPage, QUrl(kWatchBase));
    }
    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    void plantEngine(const QByteArray &script) { EngineStandIn::plant(homePath(QStringLiteral("sysroot")), homePath(QStringLiteral("engine-args")), script); }
    // The real media processor at the system's place, so the tag can be written.
    void plantMediaProcessor()
    {
        // Linking brings the real program under the replaced root, where the locator looks. A
        // failed ASSERT in a helper leaves only the helper, so the test that called it would run
        // on.
        QDir().mkpath(homePath(QStringLiteral("sysroot/usr/bin")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/ffmpeg"), homePath(QStringLiteral("sysroot/usr/bin/ffmpeg"))));
    }
    QStringList engineArguments() const
    {
        // Skipping empty parts drops the piece after the last newline; an empty argument would
        // vanish in the same way.
        return QString::fromUtf8(readFile(homePath(QStringLiteral("engine-args")))).split(u'\n', Qt::SkipEmptyParts);
    }

    // Makes the folder but not the file. A test that gets as far as tagging must create the file
    // at item.url itself.
    BatchItem clip(const QString &name = QStringLiteral("clip [abcdefghijk].mp4"))
    {
        BatchItem item;
        item.filename = name;
        item.url = homePath(QStringLiteral("in/") + name);
        item.youtubeId = QStringLiteral("abcdefghijk");
        QDir().mkpath(homePath(QStringLiteral("in")));
        return item;
    }

    QString libraryFolder() { return library().folder(); }

    // The last event of the adoption's operation.
    static DiagnosticsEventMemory lastAdoptionEvent()
    {
        // Pending events are flushed first, so that the list read next includes the one just
        // recorded.
        DiagnosticsManager::shared().flush();
        const QList<DiagnosticsEventMemory> events = DiagnosticsManager::shared().recentEvents();
        // Runs from the end of the list, so the newest matching event wins. If none matches, the
        // default event has an empty message and fails the callers' comparisons.
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->persisted.message.startsWith(QStringLiteral("batch adopt")))
                return *it;
        }
        return {};
    }
};

} // namespace

TEST_F(VideoIdAdoptionTest, AsksTheEngineLogsTheAnswerAndTagsTheFile)
{
    // Writing and reading back the tag needs the real program, so the test is skipped where it is
    // not installed.
    if (!QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "no media processor installed";
    plantMediaProcessor();
    BatchItem item = clip();
    AdoptionFixtures::writeClip(item.url, QStringLiteral("made here"));
    // An empty uploader id, no uploader, a seventh line and blanks around the answers.
    plantEngine("printf 'abcdefghijk\\n  A title, \"quoted\"  \\n\\nThe Channel\\n\\n2024-03-05\\nextra\\n'\n"
                "echo 'a warning' >&2\n");

    // The answer is read by line position, one line for each --print. The empty third and fifth
    // lines must therefore keep their places: dropping the third would turn "The Channel" into the
    // uploader id. The surplus seventh line is ignored.
    ASSERT_TRUE(VideoIdAdoption::adoptYouTubeFile(library().log(), libraryFolder(), item));

    // The order of the templates fixes the meaning of the output lines. The "--" ends the options,
    // so the address after it cannot be taken for one.
    const QStringList expected{QStringLiteral("--ignore-config"), QStringLiteral("--skip-download"), QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings"),
                               QStringLiteral("--print"), QStringLiteral("%(id)s"), QStringLiteral("--print"), QStringLiteral("%(title)s"), QStringLiteral("--print"), QStringLiteral("%(uploader_id)s"),
                               QStringLiteral("--print"), QStringLiteral("%(channel)s"), QStringLiteral("--print"), QStringLiteral("%(uploader)s"),
                               QStringLiteral("--print"), QStringLiteral("%(upload_date>%Y-%m-%d)s"), QStringLiteral("--"), kWatchBase + QStringLiteral("?v=abcdefghijk")};
    EXPECT_EQ(EngineStandIn::withoutProxy(engineArguments()), expected);

    const EntryStore entries = HistoryEntries::loadEntriesFrom(library().logPath());
    ASSERT_EQ(entries.size(), 1);
    const HistoryEntry entry = entries.first();
    // Neither an uploader id nor an uploader was given, so the handle falls back to "unknown",
    // while the display name comes from the channel.
    EXPECT_EQ(entry.username, QStringLiteral("unknown"));
    EXPECT_EQ(entry.displayName, QStringLiteral("The Channel"));
    // The blanks around the title are trimmed, and its comma and quotes survive being written to
    // the CSV and read again.
    EXPECT_EQ(entry.title, QStringLiteral("A title, \"quoted\""));
    EXPECT_EQ(entry.url, kWatchBase + QStringLiteral("?v=abcdefghijk"));
    EXPECT_EQ(entry.uploadDate, QStringLiteral("2024-03-05"));
    EXPECT_EQ(entry.videoId, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(entry.filename, item.filename);

    // Read from the clip itself, which shows that the address reached the file and not just the
    // log.
    const auto tag = awaitResult(MetadataTagger::readEmbeddedSourceURL(item.url));
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->url, kWatchBase + QStringLiteral("?v=abcdefghijk"));

    const DiagnosticsEventMemory done = lastAdoptionEvent();
    EXPECT_EQ(done.persisted.message, QStringLiteral("batch adopt complete"));
    EXPECT_EQ(done.persisted.details.value(QStringLiteral("file_ext")), QStringLiteral(".mp4"));
    // What the engine writes to its error output is kept in the event even when the adoption
    // succeeds.
    EXPECT_EQ(done.persisted.details.value(QStringLiteral("stderr_tail")), QStringLiteral("a warning"));
}

// A lookup counts only if the engine starts, exits with 0 and prints at least six lines. An engine
// that ran but fell short is reported as "failed", one that could not be started as "threw".
TEST_F(VideoIdAdoptionTest, FailedLookUpsLogNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(VideoIdAdoptionTest &)> arrange;
        const char *message;
        // Only these keys are compared; the event may carry others.
        QMap<QString, QString> details;
    };
    // A complete answer, so the cases that use it fail through the exit code or the integrity
    // check and not through missing lines.
    const QByteArray sixLines = "printf 'id\\ntitle\\nuser\\nchannel\\nuploader\\n2024-01-01\\n'\n";
    const Case cases[] = {
        {"five lines and exit 0",
         [](VideoIdAdoptionTest &t) { t.plantEngine("printf 'id\\ntitle\\nuser\\nchannel\\nuploader\\n'\n"); },
         "batch adopt metadata fetch failed", {{QStringLiteral("exit_code"), QStringLiteral("0")}, {QStringLiteral("stdout_lines"), QStringLiteral("5")}}},
        {"six lines and exit 1",
         [sixLines](VideoIdAdoptionTest &t) { t.plantEngine(sixLines + "echo 'ERROR: unavailable' >&2\nexit 1\n"); },
         "batch adopt metadata fetch failed",
         {{QStringLiteral("exit_code"), QStringLiteral("1")}, {QStringLiteral("stdout_lines"), QStringLiteral("6")}, {QStringLiteral("stderr_tail"), QStringLiteral("ERROR: unavailable")}}},
        {"no engine at all", [](VideoIdAdoptionTest &) {}, "batch adopt metadata fetch threw",
         {{QStringLiteral("error"), QStringLiteral("yt-dlp not found")}}},
        {"a tool-folder copy that no longer matches its pin",
         [sixLines](VideoIdAdoptionTest &) { EngineStandIn::plantTamperedManagedCopy(sixLines); },
         "batch adopt metadata fetch threw", {{QStringLiteral("error"), QStringLiteral("yt-dlp integrity check failed")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh home, log and system root. The framework has already called
        // SetUp before the loop and calls TearDown after the test, so this order keeps the calls
        // paired.
        TearDown();
        SetUp();
        c.arrange(*this);
        // The clip is never written to disk, as these cases end before the file is needed.
        const BatchItem item = clip();
        EXPECT_FALSE(VideoIdAdoption::adoptYouTubeFile(library().log(), libraryFolder(), item));
        EXPECT_TRUE(HistoryEntries::loadEntriesFrom(library().logPath()).isEmpty());
        const DiagnosticsEventMemory event = lastAdoptionEvent();
        EXPECT_EQ(event.persisted.message, QString::fromUtf8(c.message));
        EXPECT_EQ(event.persisted.level, DiagnosticsLevel::Error);
        for (auto it = c.details.cbegin(); it != c.details.cend(); ++it)
            EXPECT_EQ(event.persisted.details.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(VideoIdAdoptionTest, AHungEngineIsStoppedAtItsLimit)
{
    // The script prints all six lines before it hangs, so a full answer is still refused when the
    // engine has to be stopped. With exec, sleep takes the shell's place and no child process is
    // left behind holding the output open.
    plantEngine("printf 'id\\ntitle\\nuser\\nchannel\\nuploader\\n2024-01-01\\n'\nexec sleep 60\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(VideoIdAdoption::adoptYouTubeFile(library().log(), libraryFolder(), clip(), 300ms));
    // Far above the 300 ms limit, to allow for a slow machine, but well below the 60 seconds the
    // script would take by itself.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(HistoryEntries::loadEntriesFrom(library().logPath()).isEmpty());
    EXPECT_EQ(lastAdoptionEvent().persisted.message, QStringLiteral("batch adopt metadata fetch failed"));
}

TEST_F(VideoIdAdoptionTest, AnUntaggableFileKeepsItsRowAndFails)
{
    // No media processor: the row is written, the tag cannot be.
    plantEngine("printf 'abcdefghijk\\ntitle\\nuser\\nchannel\\nuploader\\n2024-01-01\\n'\n");
    // An empty file is enough: it exists, so the failure is not that of a missing path.
    BatchItem item = clip();
    QFile file(item.url);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // False does not mean that nothing was logged: the row is written before the tag and is not
    // taken back.
    EXPECT_FALSE(VideoIdAdoption::adoptYouTubeFile(library().log(), libraryFolder(), item));
    EXPECT_EQ(HistoryEntries::loadEntriesFrom(library().logPath()).size(), 1);
    EXPECT_EQ(lastAdoptionEvent().persisted.message, QStringLiteral("batch adopt tagging failed"));
}
