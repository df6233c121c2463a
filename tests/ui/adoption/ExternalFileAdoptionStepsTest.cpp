/*
 * Runs the presenter with the hooks from ExternalFileAdoptionSteps on files in a temporary home
 * and checks what is left behind: state, log rows on disk, diagnostics events and file names. A
 * planted shell script prints the metadata lines; a fetch turns them into state and a log row, and
 * a save then renames the file and brings the row up to date. Both finish asynchronously, so the
 * helpers run the event loop until a state flag changes. Tests that give each case its own home
 * call TearDown() and SetUp() between cases, which destroys the presenters made so far.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "EngineStandIn.h"
#include "LogRows.h"
#include "TempHome.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using State = ExternalFileAdoptionPresenter::State;

// A shell command that prints id, title, uploader id, channel, uploader and date, in the order of
// the --print arguments. The doubled backslashes leave \n for printf to expand. The real newline
// at the end lets further commands be appended.
const QByteArray kSixLines = "printf 'abcdefghijk\\nA title\\nsomeone\\nThe Channel\\nThe Uploader\\n2024-03-05\\n'\n";

// The sheet's model with the real fetch, rename and save, over a stand-in engine planted where
// the locator looks for the system's; it records its arguments, one a line.
class ExternalFileAdoptionStepsTest : public TempHomeTest
{
public:
    // Also called by hand between the cases of a test, so it must work again after TearDown(). The
    // base class comes first because homePath() needs the new home.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Points the engine look-up into the temporary home, so a copy installed on the machine
        // cannot be picked up and "no engine" can be tested.
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    }
    void TearDown() override
    {
        // Presenters go before the home, library and settings they were given are taken down.
        m_models.clear();
        // The root is static and outlives the fixture; left set, it would send later tests to a
        // folder of a finished one.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    void plantEngine(const QByteArray &script) { EngineStandIn::plant(homePath(QStringLiteral("sysroot")), homePath(QStringLiteral("engine-args")), script); }
    // The real media processor at the system's place and a real clip, so the tag can be written.
    bool plantMediaProcessorAndClip(const QString &filename)
    {
        // The caller skips its test on false, since the tag cannot be written without this
        // program.
        if (!QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
            return false;
        QDir().mkpath(homePath(QStringLiteral("sysroot/usr/bin")));
        QDir().mkpath(homePath(QStringLiteral("in")));
        QFile::link(QStringLiteral("/usr/bin/ffmpeg"), homePath(QStringLiteral("sysroot/usr/bin/ffmpeg")));
        QProcess ffmpeg;
        // Makes half a second of generated test pattern under in/. It has to run before model(),
        // which writes its placeholder text only when the file is missing.
        ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"), QStringLiteral("0.5"),
                                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), homePath(QStringLiteral("in/") + filename)});
        // The exit code means something only once the process has finished, so the wait is checked
        // first.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    // Occupies a name in the clip's folder, so that a rename to it meets an existing file.
    void takeName(const QString &name) const { writeFile(QStringLiteral("in/") + name, "taken"); }
    QStringList engineArguments() const
    {
        // Skipping empty parts removes the one after the last newline, but it would also hide an
        // argument that is itself empty.
        return QString::fromUtf8(readFile(homePath(QStringLiteral("engine-args")))).split(u'\n', Qt::SkipEmptyParts);
    }

    // Each call adds a presenter and keeps the earlier ones. The returned reference stays valid
    // when m_models grows, since only the pointers move, but not past TearDown() or
    // m_models.clear().
    ExternalFileAdoptionPresenter &model(const QString &filename = QStringLiteral("videoplayback.mp4"))
    {
        const QString path = homePath(QStringLiteral("in/") + filename);
        // An existing file is kept, so a second presenter can open the same one and a generated
        // clip is not overwritten.
        if (!QFile::exists(path))
            writeFile(QStringLiteral("in/") + filename, "file");
        auto model = std::make_unique<ExternalFileAdoptionPresenter>(filename, path, QString(), [this] { ++dismissals; },
                                                                 library(), settings());
        // The limit on an engine run: long enough for a script that sleeps one second, short
        // enough to stop one that sleeps for sixty.
        model->setHooks(ExternalFileAdoptionSteps::hooks({2000ms}));
        model->setDelays(30, 30);
        m_models.push_back(std::move(model));
        return *m_models.back();
    }
    // Waits for the end of the fetch, not for its success, so failing cases can use it too. It
    // relies on fetch() setting isFetching before it returns; otherwise the wait would end at
    // once.
    static void fetch(ExternalFileAdoptionPresenter &model, const QString &address)
    {
        model.update([&address](State &s) { s.sourceURL = address; });
        model.fetch();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.state().isFetching; }, kEventLimitMs));
    }
    // tagSuccess marks the end of the save and is set even when the tag, the log or the rename
    // failed. What went wrong has to be read from saveError, renameWarning and the confirmation
    // text.
    static void save(ExternalFileAdoptionPresenter &model)
    {
        model.save();
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.state().tagSuccess; }, kEventLimitMs));
    }
    // Reads the file again on each call, so it shows what was really written and not what the log
    // object holds in memory.
    QList<QStringList> rows() const { return logRowsOnDisk(library().log().csvPath()); }
    static QList<QStringList> rows(const QString &path) { return logRowsOnDisk(path); }
    // The manager is shared by the whole process and may still hold events of earlier cases, so
    // the search runs from the back of the list. Flushing first brings in events still waiting.
    // With no match the result is an empty event, whose message then fails the caller's
    // comparison.
    static DiagnosticsEventMemory lastFetchEvent()
    {
        DiagnosticsManager::shared().flush();
        const QList<DiagnosticsEventMemory> events = DiagnosticsManager::shared().recentEvents();
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->persisted.message.startsWith(QStringLiteral("metadata fetch")) || it->persisted.message.startsWith(QStringLiteral("external adopt")))
                return *it;
        }
        return {};
    }

    // Owns the presenters. Clearing it stands for closing the sheet, as the test of a fetch that
    // outlives its sheet does.
    std::vector<std::unique_ptr<ExternalFileAdoptionPresenter>> m_models;
    int dismissals = 0;
};

} // namespace

// Follows one fetch through the engine's arguments, the state, the log row and the diagnostics
// event, then repeats it to check for duplicates.
TEST_F(ExternalFileAdoptionStepsTest, FetchLogsTheRowAtOnceAndKeepsTheMetadata)
{
    // Text on stderr with exit code 0 must not fail the fetch; it only turns up in the event's
    // stderr_tail.
    plantEngine(kSixLines + "echo 'a warning' >&2\n");
    ExternalFileAdoptionPresenter &sheet = model();
    // Has spaces to trim and begins with a hyphen, which the engine would take for an option if it
    // did not follow "--".
    fetch(sheet, QStringLiteral("  -https://video.example.org/v/1  "));

    // The address is trimmed and always follows "--", also when it starts with "-".
    const QStringList expected{QStringLiteral("--ignore-config"), QStringLiteral("--skip-download"), QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings"),
                               QStringLiteral("--print"), QStringLiteral("%(id)s"), QStringLiteral("--print"), QStringLiteral("%(title)s"), QStringLiteral("--print"), QStringLiteral("%(uploader_id)s"),
                               QStringLiteral("--print"), QStringLiteral("%(channel)s"), QStringLiteral("--print"), QStringLiteral("%(uploader)s"),
                               QStringLiteral("--print"), QStringLiteral("%(upload_date>%Y-%m-%d)s"), QStringLiteral("--"), QStringLiteral("-https://video.example.org/v/1")};
    EXPECT_EQ(EngineStandIn::withoutProxy(engineArguments()), expected);

    const State &s = sheet.state();
    EXPECT_EQ(s.fetchSuccess, QStringLiteral("metadata fetched and logged for A title"));
    EXPECT_TRUE(s.fetchError.isEmpty());
    EXPECT_EQ(s.fetchedTitle, QStringLiteral("A title"));
    EXPECT_EQ(s.fetchedVideoId, QStringLiteral("abcdefghijk"));
    ASSERT_TRUE(s.fetchedMetadata.has_value());
    // The trimmed address is kept here, while sourceURL below still has the spaces as typed.
    EXPECT_EQ(s.fetchedMetadata->webpageURL, QStringLiteral("-https://video.example.org/v/1"));
    EXPECT_EQ(s.fetchedMetadata->uploaderId, QStringLiteral("someone"));
    // The script prints no codec, so this value does not come from the engine's output.
    EXPECT_EQ(s.fetchedMetadata->vcodec, QStringLiteral("avc1"));
    EXPECT_EQ(s.sourceURL, QStringLiteral("  -https://video.example.org/v/1  "));
    // The fetched metadata proposes the standard name at once, ticked for a generic name.
    EXPECT_TRUE(s.suggestedRename.startsWith(QStringLiteral("someone - A title [abcdefghijk]")))
        << s.suggestedRename.toStdString();
    EXPECT_TRUE(s.applySuggestedRename);

    const QList<QStringList> logged = rows();
    // A fatal check, because first() below must not be called on an empty list.
    ASSERT_EQ(logged.size(), 1);
    // The first column is left out of the comparison. The display name is the uploader and not the
    // channel. The address gains a leading apostrophe in the log only, which keeps a spreadsheet
    // from reading a value that starts with "-" as a formula. The last two columns, label and
    // checksum, are still empty.
    EXPECT_EQ(logged.first().mid(1), (QStringList{QStringLiteral("someone"), QStringLiteral("The Uploader"), QStringLiteral("A title"),
                                                  QStringLiteral("'-https://video.example.org/v/1"), QStringLiteral("2024-03-05"),
                                                  QStringLiteral("abcdefghijk"), QStringLiteral("videoplayback.mp4"), QStringLiteral(""), QStringLiteral("")}));

    const DiagnosticsEventMemory event = lastFetchEvent();
    EXPECT_EQ(event.persisted.message, QStringLiteral("metadata fetch complete"));
    EXPECT_EQ(event.persisted.level, DiagnosticsLevel::Info);
    EXPECT_EQ(event.persisted.details.value(QStringLiteral("file_ext")), QStringLiteral(".mp4"));
    EXPECT_EQ(event.persisted.details.value(QStringLiteral("stderr_tail")), QStringLiteral("a warning"));
    // Only its presence is checked, as the time differs from run to run.
    EXPECT_TRUE(event.persisted.details.contains(QStringLiteral("duration_ms")));

    // A second fetch of the logged id, for the same file, writes no second row and succeeds.
    ExternalFileAdoptionPresenter &again = model();
    // This address lacks the leading hyphen of the first one, so the duplicate is recognised by id
    // and file name and not by URL.
    fetch(again, QStringLiteral("https://video.example.org/v/1"));
    EXPECT_EQ(again.state().fetchSuccess, QStringLiteral("metadata fetched and logged for A title"));
    EXPECT_EQ(rows().size(), 1);
}

// Runs each way a fetch can fail against a sheet that already holds results and typed text.
TEST_F(ExternalFileAdoptionStepsTest, FailedFetchesLogNothingAndChangeNothingTyped)
{
    const QString failed = QStringLiteral("couldn't fetch metadata from that URL");
    const QString unreachable = QStringLiteral("couldn't connect -- check the URL");
    // Success takes six lines and exit code 0 together: five lines with code 0 fail, and so do six
    // with code 1. A run stopped at its limit fails although its six lines were already printed.
    // An engine that is absent or fails its integrity check never runs, and gives the other
    // message and event.
    const struct
    {
        const char *name;
        std::function<void(ExternalFileAdoptionStepsTest &)> arrange;
        QString error;
        const char *event;
        // Only the listed keys are compared, so an empty map, as for the stopped run, leaves the
        // details unchecked.
        QMap<QString, QString> details;
    } cases[] = {
        {"five lines and exit 0",
         [](ExternalFileAdoptionStepsTest &t) { t.plantEngine("printf 'id\\ntitle\\nuser\\nchannel\\nuploader\\n'\n"); },
         failed, "metadata fetch failed", {{QStringLiteral("exit_code"), QStringLiteral("0")}, {QStringLiteral("stdout_lines"), QStringLiteral("5")}}},
        {"six lines and exit 1",
         [](ExternalFileAdoptionStepsTest &t) { t.plantEngine(kSixLines + "echo 'ERROR: gone' >&2\nexit 1\n"); },
         failed, "metadata fetch failed", {{QStringLiteral("exit_code"), QStringLiteral("1")}, {QStringLiteral("stdout_lines"), QStringLiteral("6")}, {QStringLiteral("stderr_tail"), QStringLiteral("ERROR: gone")}}},
        {"a run stopped at its limit",
         [](ExternalFileAdoptionStepsTest &t) { t.plantEngine(kSixLines + "exec sleep 60\n"); },
         failed, "metadata fetch failed", {}},
        {"no engine", [](ExternalFileAdoptionStepsTest &) {}, unreachable, "metadata fetch threw",
         {{QStringLiteral("error"), QStringLiteral("yt-dlp not found")}}},
        {"a tool-folder copy failing its pin",
         [](ExternalFileAdoptionStepsTest &) { EngineStandIn::plantTamperedManagedCopy(kSixLines); },
         unreachable, "metadata fetch threw", {{QStringLiteral("error"), QStringLiteral("yt-dlp integrity check failed")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home per case, so no engine or row is carried over. The arrangement has to follow
        // SetUp(), or it would plant its engine in the old home.
        TearDown();
        SetUp();
        c.arrange(*this);
        ExternalFileAdoptionPresenter &sheet = model();
        // An earlier fetch's result, a typed label and a draft: a failure leaves them all.
        VideoMetadata earlier;
        earlier.title = QStringLiteral("Earlier");
        sheet.update([&earlier](State &s) {
            s.fetchedTitle = QStringLiteral("Earlier");
            s.fetchedVideoId = QStringLiteral("earlierid00");
            s.fetchedMetadata = earlier;
            s.tagText = QStringLiteral("my-label");
            s.draft.title = QStringLiteral("Draft title");
        });
        fetch(sheet, QStringLiteral(" https://video.example.org/v/1"));
        const State &s = sheet.state();
        EXPECT_EQ(s.fetchError, c.error);
        EXPECT_TRUE(s.fetchSuccess.isEmpty());
        EXPECT_EQ(s.sourceURL, QStringLiteral(" https://video.example.org/v/1"));
        EXPECT_EQ(s.tagText, QStringLiteral("my-label"));
        EXPECT_EQ(s.draft.title, QStringLiteral("Draft title"));
        // The previous result stays whole: title, id and metadata are replaced together on success
        // or not at all.
        EXPECT_EQ(s.fetchedTitle, QStringLiteral("Earlier"));
        EXPECT_EQ(s.fetchedVideoId, QStringLiteral("earlierid00"));
        ASSERT_TRUE(s.fetchedMetadata.has_value());
        EXPECT_EQ(s.fetchedMetadata->title, QStringLiteral("Earlier"));
        EXPECT_TRUE(rows().isEmpty());
        const DiagnosticsEventMemory event = lastFetchEvent();
        EXPECT_EQ(event.persisted.message, QString::fromUtf8(c.event));
        EXPECT_EQ(event.persisted.level, DiagnosticsLevel::Error);
        // Reports the key on a mismatch, since a missing key reads as an empty value.
        for (auto it = c.details.cbegin(); it != c.details.cend(); ++it)
            EXPECT_EQ(event.persisted.details.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// Empty lines have to keep their place, or six lines would shrink to three in the second case and
// the fetch would fail. The text "NA" counts as no uploader id, yet it still reaches the name
// columns. With all three names empty the handle becomes "unknown" and the display name stays
// empty.
TEST_F(ExternalFileAdoptionStepsTest, EngineLinesAreTrimmedAndNamesFallBack)
{
    const struct
    {
        const char *name;
        QByteArray lines;
        const char *handle;
        const char *displayName;
        bool uploaderId;
    } cases[] = {
        {"NA uploader id and channel, empty uploader",
         "printf '  abcdefghijk \\r\\n A title\\r\\nNA\\nNA\\n\\n2024-03-05\\r\\n'\n", "NA", "NA", false},
        {"empty uploader id, channel and uploader",
         "printf 'abcdefghijk\\nA title\\n\\n\\n\\n2024-03-05\\n'\n", "unknown", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plantEngine(c.lines);
        ExternalFileAdoptionPresenter &sheet = model();
        fetch(sheet, QStringLiteral("https://video.example.org/v/1"));
        const QList<QStringList> logged = rows();
        ASSERT_EQ(logged.size(), 1);
        // Compares handle to video id. The spaces and carriage returns the script put around the
        // id, title and date must be gone.
        EXPECT_EQ(logged.first().mid(1, 6), (QStringList{QString::fromUtf8(c.handle), QString::fromUtf8(c.displayName),
                                                         QStringLiteral("A title"), QStringLiteral("https://video.example.org/v/1"), QStringLiteral("2024-03-05"),
                                                         QStringLiteral("abcdefghijk")}));
        ASSERT_TRUE(sheet.state().fetchedMetadata.has_value());
        EXPECT_EQ(sheet.state().fetchedMetadata->uploaderId.has_value(), c.uploaderId);
        EXPECT_EQ(sheet.state().fetchedVideoId, QStringLiteral("abcdefghijk"));
    }
}

TEST_F(ExternalFileAdoptionStepsTest, AFetchEndingAfterTheSheetClosedStillLogs)
{
    // One second keeps the engine busy while the presenter is destroyed, and still fits the
    // two-second limit of the hooks.
    plantEngine("sleep 1\n" + kSixLines);
    ExternalFileAdoptionPresenter &sheet = model();
    sheet.update([](State &s) { s.sourceURL = QStringLiteral("https://video.example.org/v/1"); });
    sheet.fetch();
    // Destroys the presenter in the middle of its fetch, so sheet must not be used from here on.
    m_models.clear();
    // The row has to be written without the presenter's help, so the test watches the log on disk.
    EXPECT_TRUE(waitFor([this] { return rows().size() == 1; }));
    drainSharedPool(); // the hand-back finds no model and touches nothing
}

TEST_F(ExternalFileAdoptionStepsTest, UntickingSurvivesOnlyForNamesWithoutAGenericPrefix)
{
    // "video.mp4" has a generic prefix, so a new suggestion ticks the box again; "harbour
    // walk.mp4" keeps the user's choice.
    for (const auto &[name, ticksAgain] : {std::pair{"video.mp4", true}, std::pair{"harbour walk.mp4", false}}) {
        ExternalFileAdoptionPresenter &sheet = model(QString::fromUtf8(name));
        sheet.update([](State &s) { s.draft.title = QStringLiteral("First"); });
        // Unticked after the first suggestion, as a user would do; the second title then brings a
        // new suggestion, which is the moment under test.
        sheet.update([](State &s) { s.applySuggestedRename = false; });
        sheet.update([](State &s) { s.draft.title = QStringLiteral("Second"); });
        EXPECT_EQ(sheet.state().suggestedRename, QStringLiteral("Second.mp4")) << name;
        EXPECT_EQ(sheet.state().applySuggestedRename, ticksAgain) << name;
        // Without a title there is nothing to build a name from, so the suggestion and its tick
        // both go, for either kind of name.
        sheet.update([](State &s) { s.draft.title.clear(); });
        EXPECT_TRUE(sheet.state().suggestedRename.isEmpty());
        EXPECT_FALSE(sheet.state().applySuggestedRename);
    }
}

TEST_F(ExternalFileAdoptionStepsTest, FetchLabelRenameSaveLeaveOneRowAndTheOtherCopyAlone)
{
    // Runs before model(), so the presenter opens a real clip that can take the tag and not the
    // placeholder.
    if (!plantMediaProcessorAndClip(QStringLiteral("videoplayback.mp4")))
        GTEST_SKIP() << "no media processor installed";
    plantEngine(kSixLines);
    // Another copy of the same video, logged earlier under its own name and label.
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("someone"),
         .displayName = QStringLiteral("The Uploader"),
         .title = QStringLiteral("A title"),
         .url = QStringLiteral("https://video.example.org/v/1"),
         .uploadDate = QStringLiteral("2024-03-05"),
         .videoId = QStringLiteral("abcdefghijk"),
         .filename = QStringLiteral("other copy.mp4"),
         .projectTag = QStringLiteral("old-label"),
         .sha256 = QStringLiteral("")}),
              CSVLogger::LogOutcome::Appended);
    ExternalFileAdoptionPresenter &sheet = model();
    fetch(sheet, QStringLiteral("https://video.example.org/v/1"));
    // The id is already logged, but under another file name, so the fetch adds a second row and
    // does not reuse the first.
    ASSERT_EQ(rows().size(), 2);
    sheet.update([](State &s) { s.tagText = QStringLiteral("harbour"); });
    ASSERT_TRUE(sheet.state().applySuggestedRename);
    // Copied before saving, so the checks below do not depend on what the save does to the
    // suggestion.
    const QString renamed = sheet.state().suggestedRename;
    save(sheet);

    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/") + renamed)));
    // The save has to update the library's own log and the master log alike.
    for (const QString &log : {library().log().csvPath(), CSVLogger::masterLogPath()}) {
        const QList<QStringList> logged = rows(log);
        ASSERT_EQ(logged.size(), 2) << log.toStdString();
        // Columns six to eight are video id, file name and label. Both rows share the id, so
        // matching on it alone would also rename and relabel the other copy.
        EXPECT_EQ(logged.at(0).mid(6, 3), (QStringList{QStringLiteral("abcdefghijk"), QStringLiteral("other copy.mp4"), QStringLiteral("old-label")}));
        EXPECT_EQ(logged.at(1).mid(6, 3), (QStringList{QStringLiteral("abcdefghijk"), renamed, QStringLiteral("harbour")}));
    }
    // Saved and tagged cleanly: the sheet confirms and closes.
    EXPECT_EQ(sheet.tagConfirmationText(), QStringLiteral("saved and tagged!"));
    // The dismissal follows the confirmation after the short delay, without a call to cancel().
    EXPECT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kEventLimitMs));
}

// Each case saves with an address, so a clean run would confirm with "saved and tagged!" and close
// by itself.
TEST_F(ExternalFileAdoptionStepsTest, FailuresAreNeverSavedAndTaggedAndKeepTheSheetOpen)
{
    // A folder made at the log's own path keeps the log from being written. The third case
    // occupies the suggested name: the save goes on and only the rename is skipped, with a warning
    // and no error.
    const struct
    {
        const char *name;
        std::function<void(ExternalFileAdoptionStepsTest &)> arrange;
        const char *confirmation;
        const char *saveError;
        const char *renameWarning;
    } cases[] = {
        // No media processor in this home: the tag cannot be written.
        {"tag not written", [](ExternalFileAdoptionStepsTest &) {}, "saved (couldn't write the source tag)", "", ""},
        {"library not writable",
         [this](ExternalFileAdoptionStepsTest &) { QDir().mkpath(library().logPath()); },
         "saved (couldn't write the source tag)", "couldn't save: the library folder can't be written to.", ""},
        {"rename onto an existing file",
         [](ExternalFileAdoptionStepsTest &t) { t.takeName(QStringLiteral("Harbour.mp4")); },
         "saved (couldn't write the source tag)", "", "rename skipped: file with that name already exists"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // TearDown() and SetUp() act on the same fixture object, so the count from the case before
        // has to be cleared by hand.
        dismissals = 0;
        c.arrange(*this);
        ExternalFileAdoptionPresenter &sheet = model();
        sheet.update([](State &s) {
            s.draft.title = QStringLiteral("Harbour");
            s.sourceURL = QStringLiteral("https://video.example.org/v/1");
        });
        // The rename case depends on this exact name. The box needs no ticking here, as
        // "videoplayback.mp4" is a generic name.
        ASSERT_EQ(sheet.state().suggestedRename, QStringLiteral("Harbour.mp4"));
        save(sheet);
        EXPECT_EQ(sheet.tagConfirmationText(), QString::fromUtf8(c.confirmation));
        EXPECT_NE(sheet.tagConfirmationText(), QStringLiteral("saved and tagged!"));
        EXPECT_EQ(sheet.state().saveError, QString::fromUtf8(c.saveError));
        EXPECT_EQ(sheet.state().renameWarning, QString::fromUtf8(c.renameWarning));
        EXPECT_FALSE(sheet.state().isTagging);
        // Checked straight after the save, the count would be zero even with a dismissal on its
        // way.
        ASSERT_TRUE(waitOutTimer(30)); // the confirmation's time, after which a sheet would close
        EXPECT_EQ(dismissals, 0) << "the sheet stays open until the user closes it";
        // A failed save must not block closing by hand, and the count of one shows that no
        // automatic dismissal came before.
        sheet.cancel();
        EXPECT_EQ(dismissals, 1);
    }
}

TEST_F(ExternalFileAdoptionStepsTest, AFileChangedWhileTheSheetIsOpenIsSaidSo)
{
    // A deleted file stops the save before anything is logged. A read-only one still gets its row
    // and misses only the tag, and the text gives the reason.
    const struct
    {
        const char *name;
        // Runs after the presenter was set up with the file in place and before the save, so the
        // save has to look at the file again.
        std::function<void(const QString &path)> whileOpen;
        // Empty means the text is not checked for that case.
        const char *confirmation;
        const char *saveError;
        int rowsLogged;
    } cases[] = {
        {"deleted", [](const QString &path) { QFile::remove(path); }, "", "couldn't save: the file is no longer there.", 0},
        {"made read-only",
         [](const QString &path) {
             QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
         },
         "saved (couldn't write the source tag: the file is read-only)", "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        dismissals = 0;
        ExternalFileAdoptionPresenter &sheet = model();
        sheet.update([](State &s) {
            s.draft.title = QStringLiteral("Harbour");
            s.sourceURL = QStringLiteral("https://video.example.org/v/1");
            // Unticked, so the save works on the original name and no rename result mixes into the
            // outcome.
            s.applySuggestedRename = false;
        });
        c.whileOpen(homePath(QStringLiteral("in/videoplayback.mp4")));
        save(sheet);
        EXPECT_EQ(sheet.state().saveError, QString::fromUtf8(c.saveError));
        if (*c.confirmation) {
            EXPECT_EQ(sheet.tagConfirmationText(), QString::fromUtf8(c.confirmation));
        }
        EXPECT_EQ(rows().size(), c.rowsLogged);
        ASSERT_TRUE(waitOutTimer(30)); // the confirmation's time, after which a sheet would close
        EXPECT_EQ(dismissals, 0) << "the sheet stays open until the user closes it";
    }
}

TEST_F(ExternalFileAdoptionStepsTest, ASaveOutlivesItsSheet)
{
    plantEngine(kSixLines);
    // A plain QObject plays the window. As the presenter's parent it would delete the presenter
    // along with itself, which is why this one is not kept in m_models.
    auto *sheet = new QObject;
    const QString path = writeFile(QStringLiteral("in/videoplayback.mp4"), "file");
    auto *adoption = new ExternalFileAdoptionPresenter(QStringLiteral("videoplayback.mp4"), path, QString(),
                                                   [this] { ++dismissals; }, library(), settings(), sheet);
    adoption->setHooks(ExternalFileAdoptionSteps::hooks({2000ms}));
    // Turns null when the presenter is destroyed, so its lifetime can be watched without touching
    // a dangling pointer.
    QPointer<ExternalFileAdoptionPresenter> alive(adoption);
    adoption->update([](State &s) {
        s.draft.title = QStringLiteral("Harbour");
        s.applySuggestedRename = true;
    });
    adoption->save();
    // The sheet is closed and taken down at once; the save still renames and logs.
    adoption->cancel();
    delete sheet;
    // Qt deletes children with their parent, so the presenter must have left its parent for the
    // running save to continue.
    EXPECT_TRUE(alive);
    // Waits for the row and also for the presenter to delete itself, since nothing owns it any
    // more. The raw adoption pointer is not valid afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows().size() == 1 && !alive; }, kEventLimitMs));
    EXPECT_TRUE(QFile::exists(homePath(QStringLiteral("in/Harbour.mp4"))));
    // Column seven is the file name, so the row already carries the new name.
    EXPECT_EQ(rows().first().at(7), QStringLiteral("Harbour.mp4"));
    // The one dismissal is from cancel(); the save that ends later must not report a second.
    EXPECT_EQ(dismissals, 1);
}
