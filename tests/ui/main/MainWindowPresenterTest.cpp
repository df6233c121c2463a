/*
 * Drives the main window's presenter, and the smaller presenters it hands out, against a FakeQueue
 * that records requests and downloads nothing, while the library and its log are real. A typical
 * test fills the address, label or draft, presses download, answers the playlist probe itself, and
 * then reads the queue's list and the messages. Some results come on a later turn of the event
 * loop, so those tests wait, up to kEventLimitMs, before they look.
 */
#include "WaitFor.h"
#include "WindowModelTest.h"

#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"
#include "core/tools/ToolInstallFlow.h"
#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/BottomMessagesPresenter.h"
#include "ui/main/LabelFieldPresenter.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/QualitySentencePresenter.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/SourceDraftPresenter.h"
#include "ui/widgets/HuePulse.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

// Adds to the shared window fixture short message times and a helper that puts a finished download
// in the log.
class MainWindowPresenterTest : public WindowModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the next line already uses the window model. The
        // short times keep the tests that wait for a message to clear itself quick.
        WindowModelTest::SetUp();
        m_model->messages()->setTimings({50, 50});
    }

    // Callers later find the row by its address or video id; the remaining columns are fixed
    // filler. The label stays empty unless a test wants one to be offered.
    void logRow(const QString &url, const QString &videoId, const QString &filename, const QString &label = {})
    {
        library().log().log(
            {.handle = QStringLiteral("@someone"),
             .displayName = QStringLiteral("Someone"),
             .title = QStringLiteral("a title"),
             .url = url,
             .uploadDate = QStringLiteral("20240101"),
             .videoId = videoId,
             .filename = filename,
             .projectTag = label});
        // The library takes the appended row into its entries on this thread's next turn.
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowPresenterTest, EnqueueSingleBuildsTheItemFromTheWindowsChoices)
{
    OriginalSourceDraft populated;
    populated.title = QStringLiteral("A Film");
    OriginalSourceDraft blank;
    blank.director = QStringLiteral("only a director"); // not title, notes or creator: not populated
    const struct {
        const char *name;
        // Applied in order, so a later pick can refine an earlier one: "audio only" by itself
        // gives Mp3, as the playlist test shows, and the second pick here turns that into Best.
        QStringList picks;
        QString label;
        OriginalSourceDraft draft;
        QString given;
        QString url;
        QualityChoice quality;
        std::optional<AudioFormat> audio;
        // True just for the draft with a title. The one holding only a director is left off the
        // item, yet it is blanked afterwards like the other.
        bool carriesDraft;
    } cases[] = {
        {"defaults", {}, {}, {}, QStringLiteral("https://v.example/1"), QStringLiteral("https://v.example/1"),
         QualityChoice::Default, std::nullopt, false},
        {"trimmed, blank inside kept", {}, QStringLiteral("city-council"), {}, QStringLiteral("  https://v.example/a b \n"),
         QStringLiteral("https://v.example/a b"), QualityChoice::Default, std::nullopt, false},
        {"best available", {QStringLiteral("best available")}, {}, populated, QStringLiteral("https://v.example/2"),
         QStringLiteral("https://v.example/2"), QualityChoice::Highest, std::nullopt, true},
        {"audio only, best", {QStringLiteral("audio only"), QStringLiteral("best quality (m4a/opus)")}, {}, blank,
         QStringLiteral("https://v.example/3"), QStringLiteral("https://v.example/3"), QualityChoice::AudioOnly,
         AudioFormat::Best, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new window and queue, so the quality, label and draft of one row cannot
        // reach the next. The cast back to FakeQueue holds because that is the type passed in
        // here.
        MainWindowPresenter model(new FakeQueue, &m_tools, *m_library, settings());
        auto *queue = static_cast<FakeQueue *>(model.queue());
        for (const QString &pick : c.picks)
            model.sentence()->chooseQuality(pick);
        model.label()->setText(c.label);
        model.sourceDraft()->setOriginalSourceDraft(c.draft);
        // Opens the draft editor, so that its closing after the enqueue can be seen below.
        model.sourceDraft()->toggleOriginalSource();
        // The field holds something other than the address passed in. A queued c.url therefore
        // proves the argument was used, and an empty field afterwards proves it was cleared.
        model.addressEntry()->setUrlText(QStringLiteral("typed"));

        model.addressEntry()->enqueueSingle(c.given);

        // Stops the row here if nothing was queued, since first() on an empty list is not allowed.
        ASSERT_EQ(queue->list.size(), 1);
        const QueueItem &item = queue->list.first();
        EXPECT_EQ(item.url, c.url);
        EXPECT_EQ(item.quality, c.quality);
        EXPECT_EQ(item.tag, c.label);
        EXPECT_EQ(item.audioFormat, c.audio);
        EXPECT_EQ(item.originalSource.has_value(), c.carriesDraft);
        if (c.carriesDraft) {
            EXPECT_EQ(*item.originalSource, c.draft);
        }
        EXPECT_EQ(item.state, DownloadState::idle());
        EXPECT_EQ(item.progress, 0);
        EXPECT_EQ(item.statusMessage, QStringLiteral("Queued"));
        EXPECT_TRUE(item.filename.isEmpty());
        EXPECT_TRUE(item.title.isEmpty());
        EXPECT_FALSE(item.fileURL.has_value());
        // The field empties, the draft blanks and its editor closes; quality and label stay.
        EXPECT_TRUE(model.addressEntry()->urlText().isEmpty());
        EXPECT_EQ(model.sourceDraft()->originalSourceDraft(), OriginalSourceDraft());
        EXPECT_FALSE(model.sourceDraft()->showOriginalSource());
        EXPECT_EQ(model.sentence()->quality().selectedQuality, c.quality);
        EXPECT_EQ(model.label()->text(), c.label);
    }
}

TEST_F(MainWindowPresenterTest, EnqueueSingleSendsImagesAndIgnoresBlankAddresses)
{
    QSignalSpy focus(m_model->addressEntry(), &AddressEntryPresenter::focusAddressFieldRequested);
    m_model->label()->setText(QStringLiteral("stills"));
    m_model->addressEntry()->enqueueSingle(QStringLiteral(" https://cdn.example/p.jpg "));
    // An image address is passed on with its surrounding spaces, while an address that becomes a
    // queue item is trimmed first.
    EXPECT_EQ(m_queue->imageDownloads, QStringList{QStringLiteral(" https://cdn.example/p.jpg |stills")});
    EXPECT_TRUE(m_queue->list.isEmpty());

    m_model->addressEntry()->setUrlText(QStringLiteral("x"));
    // Trimmed, this address is empty: nothing is queued and no image is asked for, but the field
    // is still cleared.
    m_model->addressEntry()->enqueueSingle(QStringLiteral(" \n"));
    EXPECT_TRUE(m_queue->list.isEmpty());
    EXPECT_TRUE(m_model->addressEntry()->urlText().isEmpty());
    // The field gives up the focus and takes it back on the next turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus.count() == 4; }, kEventLimitMs));
    // Two enqueueSingle calls give four signals, one false and one true for each. The first signal
    // gives the focus up and the last takes it back, so the field ends with the focus.
    EXPECT_EQ(focus.at(0).first().toBool(), false);
    EXPECT_EQ(focus.at(3).first().toBool(), true);
}

// The conditions are met one at a time, so each change of canDownload has a single cause.
TEST_F(MainWindowPresenterTest, DownloadButtonNeedsAddressToolsValidLabelAndNoProbe)
{
    EXPECT_FALSE(m_model->addressEntry()->canDownload());
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/1"));
    EXPECT_FALSE(m_model->addressEntry()->canDownload()); // no tools
    // The address is not typed again: having the tools is enough to make the button available.
    installStandInTools();
    EXPECT_TRUE(m_model->addressEntry()->canDownload());
    m_model->label()->setText(QStringLiteral("ab"));
    EXPECT_FALSE(m_model->addressEntry()->canDownload());
    m_model->label()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(m_model->addressEntry()->canDownload());
    // The probe is left unanswered, so the window stays in its checking state. That state begins
    // within the press, which is why nothing is waited for here.
    m_model->addressEntry()->download();
    EXPECT_TRUE(m_model->addressEntry()->isCheckingPlaylist());
    EXPECT_FALSE(m_model->addressEntry()->canDownload());
}

TEST_F(MainWindowPresenterTest, AddressAlreadyWaitingShowsAShortNotice)
{
    QueueItem waiting;
    waiting.url = QStringLiteral("https://v.example/1");
    // Added straight to the list, with no signal. The press still finds it, and its untouched
    // default state counts as waiting.
    m_queue->list.append(waiting);
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/1"));

    m_model->addressEntry()->download();

    EXPECT_EQ(m_model->messages()->duplicateMessage(), QStringLiteral("already in queue"));
    EXPECT_EQ(m_queue->list.size(), 1);
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());
    // The address stays in the field, because a refused press queues nothing; a successful one
    // would have emptied it.
    EXPECT_EQ(m_model->addressEntry()->urlText(), QStringLiteral("https://v.example/1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_model->messages()->duplicateMessage().isEmpty(); }, kEventLimitMs));
}

namespace {

// Atomic because the observer may be called from whichever thread reads the log.
std::atomic<int> g_guiThreadLogReads{0};

// Reads on a worker thread are expected and not counted; only those on the application's own
// thread would hold up the window. The observer is a plain function with nothing captured, so the
// count has to be a global.
void countGuiThreadRead()
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ++g_guiThreadLogReads;
}

} // namespace

TEST_F(MainWindowPresenterTest, TheDuplicateDecisionComesFromTheLibrarysEntriesNeverFromTheLog)
{
    // A large log, written behind the library's back, then read the way start-up reads it.
    QByteArray log = QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n';
    // Row i has the address ending in i and the video id "id" followed by i, so a press on
    // .../12345 must find exactly id12345.
    for (int i = 0; i < 20000; ++i)
        log += "2024-01-01 10:00,@a,A,Clip " + QByteArray::number(i) + ",https://v.example/" + QByteArray::number(i)
            + ",20240101,id" + QByteArray::number(i) + ",Clip [id" + QByteArray::number(i) + "].mp4,,\n";
    writeFile(library().logPath(), log);
    m_library->reloadEntries();
    // The last row being findable shows that the whole log was taken in. Only then is the counter
    // reset, so the loading itself cannot be mistaken for a read made by the press.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_library->entryForVideoId(QStringLiteral("id19999")).has_value(); }, kEventLimitMs));

    g_guiThreadLogReads = 0;
    HistoryEntries::setReadObserverForTesting(&countGuiThreadRead);
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/12345"));
    m_model->addressEntry()->download();
    // The observer is taken away right after the press, so reads made later, here or in other
    // tests, do not reach the counter.
    HistoryEntries::setReadObserverForTesting(nullptr);

    // Answered within the press, from the entries: no read of the log on this thread.
    ASSERT_TRUE(m_model->messages()->duplicateEntry().has_value());
    EXPECT_EQ(m_model->messages()->duplicateEntry()->videoId, QStringLiteral("id12345"));
    EXPECT_EQ(g_guiThreadLogReads.load(), 0);
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());
}

TEST_F(MainWindowPresenterTest, APressBeforeTheFirstReadIsAnsweredWhenTheReadEnds)
{
    logRow(QStringLiteral("https://v.example/kept"), QStringLiteral("kept1"), QStringLiteral("Kept [kept1].mp4"));
    // It shares the fixture's settings and so reads the same log, but it has its own entries,
    // which do not yet hold the row just logged.
    Library fresh{settings()}; // as just after start-up: nothing read yet
    MainWindowPresenter model(new FakeQueue, &m_tools, fresh, settings());
    model.addressEntry()->setUrlText(QStringLiteral("https://v.example/kept"));
    model.addressEntry()->download();
    model.addressEntry()->download(); // a second press while waiting is the same press
    // The read may already have ended on its worker, in which case the press is answered at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.messages()->duplicateEntry().has_value(); }, kEventLimitMs));
    EXPECT_EQ(model.messages()->duplicateEntry()->videoId, QStringLiteral("kept1"));
    // Neither press went on to the playlist probe: an unfinished read makes the decision wait and
    // is not taken as "not logged".
    EXPECT_TRUE(static_cast<FakeQueue *>(model.queue())->checkedPlaylists.isEmpty());
}

TEST_F(MainWindowPresenterTest, LoggedAddressShowsTheBannerWithItsFile)
{
    logRow(QStringLiteral("https://v.example/kept"), QStringLiteral("kept1"), QStringLiteral("Kept [kept1].mp4"));
    logRow(QStringLiteral("https://v.example/gone"), QStringLiteral("gone1"), QStringLiteral("Gone [gone1].mp4"));
    // Only this file is written to the library folder. The "gone" row has a log entry but no file,
    // which gives the second form of the banner.
    const QString keptFile = writeFile(QDir(library().folder()).filePath(QStringLiteral("Kept [kept1].mp4")), "x");

    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/kept"));
    m_model->addressEntry()->download();
    ASSERT_TRUE(m_model->messages()->duplicateEntry().has_value());
    EXPECT_EQ(m_model->messages()->duplicateEntry()->videoId, QStringLiteral("kept1"));
    EXPECT_EQ(m_model->messages()->duplicateFilePath(), keptFile);
    EXPECT_TRUE(m_model->messages()->duplicateBannerText().endsWith(QStringLiteral(" — file is in your library")));
    EXPECT_TRUE(m_queue->list.isEmpty());
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());

    QSignalSpy reveal(m_model.get(), &MainWindowPresenter::revealFileRequested);
    m_model->messages()->revealDuplicate();
    EXPECT_EQ(reveal.count(), 1);
    EXPECT_EQ(reveal.first().first().toString(), keptFile);
    // Revealing the file also closes the banner, so the next press starts from a clear state.
    EXPECT_FALSE(m_model->messages()->duplicateEntry().has_value());

    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/gone"));
    m_model->addressEntry()->download();
    EXPECT_FALSE(m_model->messages()->duplicateFilePath().has_value());
    EXPECT_TRUE(m_model->messages()->duplicateBannerText().endsWith(QStringLiteral(" — file not found in library")));
    // One more character closes the banner; the address stays.
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/gone/"));
    EXPECT_FALSE(m_model->messages()->duplicateEntry().has_value());
}

TEST_F(MainWindowPresenterTest, DownloadAgainQueuesWithoutAnyCheck)
{
    logRow(QStringLiteral("https://v.example/1"), QStringLiteral("v1"), QStringLiteral("One [v1].mp4"));
    QueueItem waiting;
    waiting.url = QStringLiteral("https://v.example/1");
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/1"));
    m_model->addressEntry()->download();
    ASSERT_TRUE(m_model->messages()->duplicateEntry().has_value());
    // The waiting item is added only after the press, since otherwise the press would have stopped
    // at "already in queue" and shown no banner. Now the address is both queued and logged, and
    // downloadAgain must pass over both: the list grows from one to two.
    m_queue->list.append(waiting);

    m_model->messages()->downloadAgain();

    EXPECT_FALSE(m_model->messages()->duplicateEntry().has_value());
    EXPECT_EQ(m_queue->list.size(), 2);
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());
    EXPECT_TRUE(m_model->addressEntry()->urlText().isEmpty());
}

TEST_F(MainWindowPresenterTest, ImageAddressDownloadsAtOnceWithoutProbe)
{
    m_model->label()->setText(QStringLiteral("stills"));
    m_model->addressEntry()->setUrlText(QStringLiteral("https://cdn.example/p.jpg"));
    EXPECT_TRUE(m_model->addressEntry()->isImageAddress());
    m_model->addressEntry()->download();
    // The label goes with the image request, although no queue item is made to carry it.
    EXPECT_EQ(m_queue->imageDownloads, QStringList{QStringLiteral("https://cdn.example/p.jpg|stills")});
    EXPECT_TRUE(m_queue->checkedPlaylists.isEmpty());
    EXPECT_TRUE(m_model->addressEntry()->urlText().isEmpty());
}

TEST_F(MainWindowPresenterTest, NoPlaylistQueuesTheCapturedAddress)
{
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/1"));
    m_model->addressEntry()->download();
    EXPECT_EQ(m_queue->checkedPlaylists, QStringList{QStringLiteral("https://v.example/1")});
    EXPECT_TRUE(m_model->addressEntry()->isCheckingPlaylist());
    // Changes the field while the probe runs. The item queued below must carry the address as it
    // was at the press, not this text.
    m_model->addressEntry()->setUrlText(QStringLiteral("typed meanwhile"));

    // No value means the address is not a playlist. The answer travels through a future, so the
    // window handles it on a later turn of the event loop and the test has to wait.
    m_queue->answerProbe(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_model->addressEntry()->isCheckingPlaylist(); }, kEventLimitMs));

    ASSERT_EQ(m_queue->list.size(), 1);
    EXPECT_EQ(m_queue->list.first().url, QStringLiteral("https://v.example/1"));
    // The field is emptied even though its text was typed after the press.
    EXPECT_TRUE(m_model->addressEntry()->urlText().isEmpty());
    EXPECT_FALSE(m_model->addressEntry()->showPlaylistDialog());
}

TEST_F(MainWindowPresenterTest, PlaylistOpensTheDialogAndItsAnswersQueue)
{
    m_model->label()->setText(QStringLiteral("field-label"));
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/watch?v=b&list=PL"));
    m_model->addressEntry()->download();
    // The second entry has spaces around its address and the third has nothing but spaces, to show
    // what is trimmed and what is skipped.
    const QList<PlaylistItem> entries{{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v.example/a"), true},
                                       {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral(" https://v.example/b "), true},
                                       {QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("  "), true}};
    m_queue->answerProbe(entries);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_model->addressEntry()->isCheckingPlaylist(); }, kEventLimitMs));
    EXPECT_TRUE(m_model->addressEntry()->showPlaylistDialog());
    EXPECT_EQ(m_model->addressEntry()->playlistItems().size(), 3);
    // The link's v=b selects the second entry. Its address is given out as listed, spaces
    // included; trimming comes later, when the item is queued.
    EXPECT_EQ(m_model->addressEntry()->playlistSingleURL(), QStringLiteral(" https://v.example/b "));
    EXPECT_TRUE(m_queue->list.isEmpty());

    // Cancel keeps the field and the draft.
    OriginalSourceDraft draft;
    draft.notes = QStringLiteral("from the archive");
    m_model->sourceDraft()->setOriginalSourceDraft(draft);
    m_model->addressEntry()->cancelPlaylist();
    EXPECT_FALSE(m_model->addressEntry()->showPlaylistDialog());
    EXPECT_EQ(m_model->addressEntry()->urlText(), QStringLiteral("https://v.example/watch?v=b&list=PL"));
    EXPECT_EQ(m_model->sourceDraft()->originalSourceDraft(), draft);

    // Chosen after the probe and before the confirmation, so the items show that quality is read
    // when the dialog is answered, not when download was pressed.
    m_model->sentence()->chooseQuality(QStringLiteral("audio only"));
    // The dialog was cancelled above and the answer is given directly, as the confirmation uses
    // the entries and label passed to it. Of the three entries the blank one drops out, leaving
    // two.
    m_model->addressEntry()->confirmPlaylist(entries, QStringLiteral("dialog-label"));
    ASSERT_EQ(m_queue->list.size(), 2); // the blank entry is skipped
    EXPECT_EQ(m_queue->list.at(1).url, QStringLiteral("https://v.example/b"));
    // Each entry carries the title the dialog showed, for a pipeline whose engine knows less.
    EXPECT_EQ(m_queue->list.at(1).listedTitle, entries.at(1).title);
    for (const QueueItem &item : m_queue->list) {
        EXPECT_EQ(item.tag, QStringLiteral("dialog-label"));
        EXPECT_EQ(item.quality, QualityChoice::AudioOnly);
        // "audio only" with no format picked yields Mp3.
        EXPECT_EQ(item.audioFormat, AudioFormat::Mp3);
        EXPECT_EQ(item.originalSource, draft);
    }
    EXPECT_TRUE(m_model->addressEntry()->urlText().isEmpty());
    EXPECT_EQ(m_model->sourceDraft()->originalSourceDraft(), OriginalSourceDraft());
    // The dialog's label goes to the items and leaves the window's own label field as it was.
    EXPECT_EQ(m_model->label()->text(), QStringLiteral("field-label"));

    // The single address is still remembered after the cancel and the confirmation. Queued this
    // way it is trimmed too, but it carries no listed title.
    m_model->addressEntry()->playlistSingleOnly(QStringLiteral("solo"));
    ASSERT_EQ(m_queue->list.size(), 3);
    EXPECT_EQ(m_queue->list.last().url, QStringLiteral("https://v.example/b"));
    EXPECT_EQ(m_queue->list.last().tag, QStringLiteral("solo"));
    EXPECT_TRUE(m_queue->list.last().listedTitle.isEmpty());
}

TEST_F(MainWindowPresenterTest, SingleOnlyWithoutANamedEntryOnlyCloses)
{
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/playlist?list=PL"));
    m_model->addressEntry()->download();
    m_queue->answerProbe(QList<PlaylistItem>{{QStringLiteral("a"), {}, QStringLiteral("https://v.example/a"), true},
                                              {QStringLiteral("b"), {}, QStringLiteral("https://v.example/b"), true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->addressEntry()->showPlaylistDialog(); }, kEventLimitMs));
    // The link has no v item, so no single entry is known, even though both entries have usable
    // addresses.
    EXPECT_FALSE(m_model->addressEntry()->playlistSingleURL().has_value());

    m_model->addressEntry()->playlistSingleOnly(QStringLiteral("x"));
    EXPECT_FALSE(m_model->addressEntry()->showPlaylistDialog());
    EXPECT_TRUE(m_queue->list.isEmpty());
    // With nothing to queue, the address is kept, so the user can press download again and choose
    // otherwise.
    EXPECT_EQ(m_model->addressEntry()->urlText(), QStringLiteral("https://v.example/playlist?list=PL"));
}

TEST_F(MainWindowPresenterTest, PendingLabelSuggestionIsTakenBeforeQueueing)
{
    logRow(QStringLiteral("https://v.example/old"), QStringLiteral("old1"), QStringLiteral("old.mp4"),
           QStringLiteral("news-2024"));
    // Comes after the logging, so the logged label is among the offers by the time "news" is
    // typed.
    m_model->appear();
    m_model->label()->setText(QStringLiteral("news"));
    m_model->addressEntry()->setUrlText(QStringLiteral("https://v.example/new"));
    m_model->addressEntry()->download();
    m_queue->answerProbe(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_queue->list.isEmpty(); }, kEventLimitMs));
    // "news" was only typed, never accepted; the press took the first offer, "news-2024", and the
    // item carries that.
    EXPECT_EQ(m_queue->list.first().tag, QStringLiteral("news-2024"));
}

TEST_F(MainWindowPresenterTest, AppearanceAsksForSetupOnlyWithoutTools)
{
    m_model->appear();
    EXPECT_TRUE(m_model->showSetup());
    // Closed by hand, so the flag could only become true again through the second appear, which
    // must leave it false now that the tools are there.
    m_model->setShowSetup(false);
    installStandInTools();
    m_model->appear();
    EXPECT_FALSE(m_model->showSetup());
}

TEST_F(MainWindowPresenterTest, TaggingMessageCountsFilesAndClearsItself)
{
    // One file and several files need different wording. Zero and a negative count must give no
    // message at all.
    const struct {
        int count;
        QString message;
    } cases[] = {
        {1, QStringLiteral("updated source metadata on 1 file - this only happens once!")},
        {3, QStringLiteral("updated source metadata on 3 files - this only happens once!")},
        {0, QString()},
        {-2, QString()},
    };
    // Every message as it is shown: with the short delay set here, a loaded machine may clear a
    // message before the loop turns again, so what is on screen afterwards proves nothing.
    BottomMessagesPresenter *messages = m_model->messages();
    QStringList shown;
    // The connection lives as long as this object. It is declared after the list that the slot
    // writes to, so it is destroyed first and the slot can never reach a list that is gone.
    QObject listening;
    QObject::connect(messages, &BottomMessagesPresenter::changed, &listening,
                     [&] { shown << messages->taggingMessage(); });
    for (const auto &c : cases) {
        shown.clear();
        AppBus::shared().postMetadataTaggingComplete(c.count);
        deliverPending();
        // value(0) gives an empty string when nothing was recorded, so the last two rows pass
        // whether the presenter stays silent or announces an empty message.
        EXPECT_EQ(shown.value(0), c.message) << c.count;
        // Waits for the message to go before the next row starts, so that its clearing is not
        // recorded as the next row's first message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages->taggingMessage().isEmpty(); }, kEventLimitMs));
    }
}

TEST_F(MainWindowPresenterTest, RedownloadBatchQueuesAddressesAndNotesTheSkipped)
{
    m_model->sentence()->chooseQuality(QStringLiteral("audio only"));
    QSignalSpy forward(m_model.get(), &MainWindowPresenter::bringForwardRequested);
    RedownloadBatchInfo batch;
    // The middle address is blank and is dropped, so three items become two in the queue. The note
    // still says 1, the count given by the sender; the blank one is not added to it.
    batch.items = {{QStringLiteral(" https://v.example/1 "), QStringLiteral("one")},
                   {QStringLiteral("  "), QStringLiteral("blank")},
                   {QStringLiteral("https://v.example/2"), QString()}};
    batch.skippedCount = 1;
    m_model->handleRedownloadBatch(batch);

    EXPECT_EQ(forward.count(), 1);
    ASSERT_EQ(m_queue->list.size(), 2);
    EXPECT_EQ(m_queue->list.at(0).url, QStringLiteral("https://v.example/1"));
    EXPECT_EQ(m_queue->list.at(0).tag, QStringLiteral("one"));
    for (const QueueItem &item : m_queue->list) {
        EXPECT_EQ(item.quality, QualityChoice::AudioOnly);
        // Unlike the playlist route, which gives Mp3 for the same choice, a batch leaves the audio
        // format unset.
        EXPECT_FALSE(item.audioFormat.has_value());
    }
    EXPECT_EQ(m_model->queueList()->redownloadSkipNote(), QStringLiteral("1 item skipped — no download URL (e.g. original footage)"));

    // A later batch that skipped nothing must not wipe the note of the earlier one.
    batch.items.clear();
    batch.skippedCount = 0;
    m_model->handleRedownloadBatch(batch);
    EXPECT_TRUE(m_model->queueList()->redownloadSkipNote().has_value());

    // The note goes when the queue empties.
    for (const QueueItem &item : QList<QueueItem>(m_queue->list))
        m_queue->remove(item.id);
    EXPECT_FALSE(m_model->queueList()->redownloadSkipNote().has_value());
}

TEST_F(MainWindowPresenterTest, BusNotificationsReachTheWindow)
{
    QSignalSpy forward(m_model.get(), &MainWindowPresenter::bringForwardRequested);
    AppBus::shared().postOpenURL(QStringLiteral(" https://v.example/handed \n"));
    // One turn of the event loop lets the posted notification arrive.
    QTest::qWait(0);
    EXPECT_EQ(m_model->addressEntry()->urlText(), QStringLiteral("https://v.example/handed"));
    // A handed-over address is trimmed and only placed in the field; the user still has to press
    // download.
    EXPECT_TRUE(m_queue->list.isEmpty());
    EXPECT_EQ(forward.count(), 1);

    AppBus::shared().postRetryFailedDownload(QStringLiteral("https://v.example/failed"));
    QTest::qWait(0);
    // A retry goes straight into the queue, with no probe to answer.
    ASSERT_EQ(m_queue->list.size(), 1);
    EXPECT_EQ(m_queue->list.first().url, QStringLiteral("https://v.example/failed"));

    AppBus::shared().postDebugInjectError(QStringLiteral("403"), QStringLiteral("HTTP Error 403"));
    AppBus::shared().postDebugClearError(QStringLiteral("403"));
    // The second clear finds no row left and must change nothing. The injected row came and went,
    // so the retried item is the only one left.
    AppBus::shared().postDebugClearError(QStringLiteral("403"));
    QTest::qWait(0);
    EXPECT_EQ(m_queue->list.size(), 1);
}

TEST_F(MainWindowPresenterTest, RowControlsActOnTheirOwnItem)
{
    QueueItem running;
    running.state = DownloadState::downloading();
    QueueItem image = running;
    // The copy starts with the id of the row it was made from. Without a new one the two rows
    // could not be told apart by id, and cancelling the image would mean cancelling the running
    // download.
    image.id = QUuid::createUuid();
    image.statusMessage = QStringLiteral("Downloading image...");
    QueueItem done;
    done.state = DownloadState::complete();
    done.fileURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/done.mp4"));
    QueueItem failed;
    failed.state = DownloadState::error(QStringLiteral("x"));
    m_queue->list = {running, image, done, failed};
    // Both rows are in the downloading state, but only this one is the queue's current item.
    m_queue->current = running.id;

    // The image download runs beside the queue: its cancel must not stop the queue's download.
    EXPECT_FALSE(m_model->queueList()->canCancel(image.id));
    // Called even though canCancel says no, to show that cancelItem refuses by itself and does not
    // rely on the button being hidden.
    m_model->queueList()->cancelItem(image.id);
    EXPECT_EQ(m_queue->cancelCalls, 0);
    EXPECT_TRUE(m_model->queueList()->canCancel(running.id));
    m_model->queueList()->cancelItem(running.id);
    EXPECT_EQ(m_queue->cancelCalls, 1);

    // Only a finished row is picked for the preview.
    m_model->queueList()->selectQueueItem(failed);
    EXPECT_TRUE(m_model->queueList()->selectedItemId().isNull());
    m_model->queueList()->selectQueueItem(done);
    EXPECT_EQ(m_model->queueList()->selectedItemId(), done.id);
}

TEST_F(MainWindowPresenterTest, HelpFromAnErrorOpensAtTheEngineUpdate)
{
    QSignalSpy help(m_model.get(), &MainWindowPresenter::helpWindowRequested);
    m_model->openHelp();
    // The flag is written when help opens: false with no failure in the queue, and true below,
    // once the newest item has failed.
    EXPECT_FALSE(settings().helpOpenedFromError());

    QueueItem failed;
    failed.state = DownloadState::error(QStringLiteral("HTTP Error 403"));
    m_queue->enqueue(failed);
    EXPECT_TRUE(m_model->isErrorState());
    m_model->openHelp();
    EXPECT_TRUE(settings().helpOpenedFromError());

    m_model->queueList()->openHelpAt(QStringLiteral("error-timeout"));
    // Three openings, two general and one at a section. The general one passes an empty section
    // name even in the error state; the difference lies in the settings flag alone.
    ASSERT_EQ(help.count(), 3);
    EXPECT_EQ(help.at(1).at(0).toString(), QString());
    EXPECT_EQ(help.at(2).at(0).toString(), QStringLiteral("error-timeout"));
}

TEST_F(MainWindowPresenterTest, TourAdoptionPageHidesTheDownloadArea)
{
    EXPECT_TRUE(m_model->downloadAreaVisible());
    settings().setOnboardingStep(2);
    settings().setOnboardingReportStep(8);
    EXPECT_TRUE(m_model->downloadAreaVisible());
    // The page before this step still shows the download area. This one step hides it, opens the
    // draft editor and fills it with the tour's example.
    m_model->tour()->next(); // the stock-agency page, in this window's editor
    EXPECT_FALSE(m_model->downloadAreaVisible());
    EXPECT_TRUE(m_model->sourceDraft()->showOriginalSource());
    EXPECT_EQ(m_model->sourceDraft()->originalSourceDraft().title, QStringLiteral("LA Marathon Finish"));
    // Going back undoes all of that: the area returns, the editor closes and the example is
    // blanked, so it cannot end up on a real download.
    settings().setOnboardingReportStep(7); // the history window took the tour back
    EXPECT_TRUE(m_model->downloadAreaVisible());
    EXPECT_FALSE(m_model->sourceDraft()->showOriginalSource());
    EXPECT_EQ(m_model->sourceDraft()->originalSourceDraft(), OriginalSourceDraft());
}

TEST_F(MainWindowPresenterTest, DamagedToolsAlertClearsTheFlag)
{
    // The flag is raised on the queue and read through the window, so both directions are covered:
    // the window sees the queue's change, and closing the alert lowers it again.
    m_queue->setIntegrityFailed(true);
    EXPECT_TRUE(m_model->integrityFailed());
    m_model->closeIntegrityAlert(false);
    EXPECT_FALSE(m_model->integrityFailed());
}

TEST_F(MainWindowPresenterTest, APickedRowPreviewsItsFileUntilItLeavesTheQueue)
{
    // Stills whose width tells which file was loaded.
    PreviewPresenter::Loaders loaders;
    // A path containing "picked" gives a picture 10 wide and other paths one 20 wide. The future
    // is ready at once and no file is opened, so the /media paths need not exist.
    loaders.still = [](const QString &path) {
        QImage image(path.contains(QLatin1String("picked")) ? 10 : 20, 5, QImage::Format_RGB32);
        return QtFuture::makeReadyFuture(image);
    };
    // Set before the first finish, so that no preview is asked of the ordinary loaders.
    m_model->preview()->setLoadersForTesting(loaders);
    m_queue->finish(QStringLiteral("/media/newest [n1].png"), QStringLiteral("newest [n1].png"), QStringLiteral("n1"));
    QueueItem picked;
    picked.state = DownloadState::complete();
    picked.filename = QStringLiteral("picked [p1].png");
    picked.fileURL = QUrl::fromLocalFile(QStringLiteral("/media/picked [p1].png"));
    m_queue->setList({picked});

    const auto imageWidth = [&] { return m_model->preview()->previewImage().width(); };
    m_model->queueList()->selectQueueItem(picked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return imageWidth() == 10; }, kEventLimitMs));
    EXPECT_EQ(m_model->queueList()->previewFilename(), QStringLiteral("picked [p1].png"));
    // The item was given no video id of its own; "p1" comes from the brackets in its file name.
    EXPECT_EQ(m_model->queueList()->previewVideoId(), QStringLiteral("p1"));

    // Removing it brings the newest file back whole, its media included.
    m_model->queueList()->removeItem(picked.id);
    EXPECT_TRUE(m_model->queueList()->selectedItemId().isNull());
    EXPECT_EQ(m_model->queueList()->previewFilename(), QStringLiteral("newest [n1].png"));
    EXPECT_EQ(m_model->queueList()->previewVideoId(), QStringLiteral("n1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return imageWidth() == 20; }, kEventLimitMs));

    // A download that finishes while a row is picked takes the preview over.
    m_queue->setList({picked});
    m_model->queueList()->selectQueueItem(picked);
    ASSERT_EQ(m_model->queueList()->selectedItemId(), picked.id);
    m_queue->finish(QStringLiteral("/media/latest [n2].png"), QStringLiteral("latest [n2].png"), QStringLiteral("n2"));
    // The new file wins over the pick although the picked row is still in the queue.
    EXPECT_TRUE(m_model->queueList()->selectedItemId().isNull());
    EXPECT_EQ(m_model->queueList()->previewFilename(), QStringLiteral("latest [n2].png"));
}

// Only the last item in the queue counts. A newer waiting item stops the pulse while the failed
// one is still listed, and removing it makes the failure the newest again, which restarts the
// pulse.
TEST_F(MainWindowPresenterTest, TheHelpPulseFollowsTheNewestItemsFailure)
{
    QueueItem failed;
    failed.state = DownloadState::error(QStringLiteral("HTTP Error 403"));
    m_queue->enqueue(failed);
    EXPECT_TRUE(m_model->helpPulse()->isAnimating());
    QueueItem newer;
    m_queue->enqueue(newer);
    EXPECT_FALSE(m_model->isErrorState());
    EXPECT_FALSE(m_model->helpPulse()->isAnimating());
    m_queue->remove(newer.id);
    EXPECT_TRUE(m_model->helpPulse()->isAnimating());
}
