/*
 * Exercises the rows of the history list through the real tab, view and library: labels, original
 * sources, proxies, finding moved files, the row menu and the thumbnail. A case writes a log,
 * looks its rows up by file name, acts through the row list or the editing, proxy and locate
 * objects, and then checks the list, the files on disk and the clipboard. Much of the work ends
 * later through the event loop, so cases poll with waitFor before they check. Generators, search
 * roots, dialogs and thumbnail requests are replaced where a case needs a known answer.
 */
#include "HistoryBothLogsFixture.h"
#include "LoggedEvents.h"
#include "WaitFor.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/base/ErrorLogger.h"
#include "core/history/ProxyQueueManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/ProcessRunner.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryLocate.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowDelegate.h"
#include "ui/history/HistoryRowEditing.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistoryRowMenu.h"
#include "ui/history/HistoryRowRules.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/history/LabelEditPopover.h"
#include "ui/history/SourceEditPopover.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/OriginalSourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QGuiApplication>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using ProxyQueueManager::Format;

namespace {

// Helpers that get from a log text, a file name or a menu title to something a case can act on.
// Rows are looked up by file name, so cases need not know the order in which the list shows them.
class HistoryRowsTest : public HistoryBothLogsFixture
{
protected:
    // `rows` logged, Alpha.mov in the library folder, and the list showing that file as Alpha's.
    void writeLogWithAlphaFile(const QByteArray &rows)
    {
        writeLog(rows);
        // Written before the reload, so that the file is there when the library is read again.
        writeFile(m_library->folder() + QStringLiteral("/Alpha.mov"), "x");
        m_library->reloadEntries();
        // Two waits, because entries and files arrive separately: an entry can be listed while
        // fileFor still has nothing for it.
        ASSERT_TRUE(waitFor([this] { return m_library->entriesReady(); }));
        ASSERT_TRUE(waitFor([this] { return list().filesReady() && list().fileFor(entryNamed(QStringLiteral("Alpha.mov")).id); }));
    }

    // The number of lines in the error log, once every queued append has run.
    static int errorLogLines()
    {
        ErrorLogger::flush();
        QFile file(ErrorLogger::logPath());
        // A log that cannot be opened counts as empty, as when no error has been written yet.
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

    // The menu item of the row titled `title`, in the menu or its submenus.
    HistoryRowMenu::Item menuItem(int row, const QString &title)
    {
        // Searches level by level: the children go to the end of the queue, so a title on the top
        // level wins over the same title in a submenu.
        QList<HistoryRowMenu::Item> items = view().rows()->menuItems(row);
        while (!items.isEmpty()) {
            const HistoryRowMenu::Item item = items.takeFirst();
            if (item.title == title)
                return item;
            items.append(item.children);
        }
        // A missing title is recorded as a failure here, and an empty item gives the helper
        // something to return.
        ADD_FAILURE() << title.toStdString();
        return {};
    }

    // Runs the command of that title for the entry. The item comes from the row's current menu, so
    // the entry has to be listed.
    void choose(const HistoryEntry &entry, const QString &title)
    {
        view().rows()->runMenuItem(entry, menuItem(rowOf(entry.filename), title));
    }

    // The row that shows this file name now, or -1 when none does. A row number holds only until
    // the list changes.
    int rowOf(const QString &filename)
    {
        for (int row = 0; row < list().rowCount(); ++row) {
            if (list().entryAt(row).filename == filename)
                return row;
        }
        return -1;
    }

};

// --- Labels --------------------------------------------------------------------------------------

TEST_F(HistoryRowsTest, SavedLabelIsTrimmedLowerCasedShownAtOnceAndWrittenToBothLogs)
{
    // The second row has no video id, and its file name stands in the log with a leading
    // apostrophe that the list does not show.
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
             "2024-03-02 09:00,bob,Bob,Formula,https://example.com/b,20240101,,'=SUM(1).mp4,,\n");
    HistoryRowList *rows = view().rows();
    HistoryRowEditing *editing = tab().editing();

    // The first label goes through the popover and the keyboard, the second below through the
    // editing object, so both ways of saving are covered.
    rows->openLabelPopover(rowOf(QStringLiteral("alpha.mp4")));
    LabelEditPopover *popover = rows->labelPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(editing->editingLabelEntryId(), entryNamed(QStringLiteral("alpha.mp4")).id);
    EXPECT_FALSE(popover->clearButton()); // nothing to clear on an unlabelled entry
    QTest::keyClicks(popover->field(), QStringLiteral("  Climate Desk "));
    QTest::keyClick(popover->field(), Qt::Key_Return);
    // Return saves and also ends the editing.
    EXPECT_FALSE(editing->editingLabelEntryId());
    // Shown before the write reaches the log.
    EXPECT_EQ(entryNamed(QStringLiteral("alpha.mp4")).projectTag, QStringLiteral("climate desk"));

    // A row without a video id is found by its guarded file name.
    const HistoryEntry formula = entryNamed(QStringLiteral("=SUM(1).mp4"));
    editing->openLabel(formula);
    // The line break is trimmed like the spaces above, so "News\n" is stored as "news".
    editing->setLabelEditText(QStringLiteral("News\n"));
    // The future ends with the write to the log, while the list shows the new label earlier.
    QFuture<bool> written = editing->saveLabel(formula);
    ASSERT_TRUE(waitFor([&written] { return written.isFinished(); }));
    EXPECT_TRUE(written.result());
    for (const QString &log : {m_library->logPath(), CSVLogger::masterLogPath()}) {
        // The popover gave no future for alpha's write, so each log is polled until the label is
        // there.
        ASSERT_TRUE(waitFor([&log] { return labelsIn(log).value(QStringLiteral("alpha.mp4")) == QLatin1String("climate desk"); }));
        // The label is looked up under the name as it stands in the log, with the apostrophe.
        EXPECT_EQ(labelsIn(log).value(QStringLiteral("'=SUM(1).mp4")), QStringLiteral("news")) << log.toStdString();
    }
    // The list follows the log it reads again after the write (and on being shown): the entries it
    // read carry the label, not only the row that showed it at once.
    ASSERT_TRUE(waitFor([this] {
        for (const HistoryEntry &entry : list().entries()) {
            if (entry.filename == QLatin1String("alpha.mp4"))
                return entry.projectTag == QLatin1String("climate desk");
        }
        return false;
    }));

    // Dismissing after typing saves nothing.
    rows->openLabelPopover(rowOf(QStringLiteral("alpha.mp4")));
    // The entry has a label now, so the popover offers to clear it.
    ASSERT_TRUE(rows->labelPopover()->clearButton());
    QTest::keyClicks(rows->labelPopover()->field(), QStringLiteral(" more"));
    // Closed without Return, so the typed text is dropped.
    rows->labelPopover()->close();
    EXPECT_FALSE(editing->editingLabelEntryId());
    EXPECT_EQ(entryNamed(QStringLiteral("alpha.mp4")).projectTag, QStringLiteral("climate desk"));
}

TEST_F(HistoryRowsTest, ALabelBesideBytesThatAreNotUtf8IsSavedAndKeepsThem)
{
    // A byte that is not UTF-8 in another row: the edit rewrites its own row and keeps that line
    // byte for byte.
    const QByteArray foreign = "2024-03-02 09:00,bob,Bob,Bet\xff,https://example.com/b,20240101,,beta.mp4,,\n";
    // The foreign row comes last, so that its bytes can be compared with the end of the stored
    // file.
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,old,\n" + foreign);
    // The error log may hold lines already, so the case compares counts instead of expecting an
    // empty log.
    const int linesBefore = errorLogLines();
    const auto labelOf = [this](const char *filename) { return entryNamed(QString::fromUtf8(filename)).projectTag; };

    HistoryRowEditing *editing = tab().editing();
    const HistoryEntry alpha = entryNamed(QStringLiteral("alpha.mp4"));
    editing->openLabel(alpha);
    editing->setLabelEditText(QStringLiteral("new"));
    QFuture<bool> written = editing->saveLabel(alpha);
    // Checked before waiting: the list shows the label at once.
    EXPECT_EQ(labelOf("alpha.mp4"), QStringLiteral("new"));
    ASSERT_TRUE(waitFor([&written] { return written.isFinished(); }));
    EXPECT_TRUE(written.result());
    // The list ends with what the log now says, once the library has read it again.
    ASSERT_TRUE(waitFor([this] { return m_library->entriesSettledForTesting(); }));
    // Checked again after the library has read the log, when the label comes from the file and no
    // longer from the early update.
    EXPECT_EQ(labelOf("alpha.mp4"), QStringLiteral("new"));
    // The byte that is not UTF-8 must not be reported as an error either.
    EXPECT_EQ(errorLogLines(), linesBefore);
    const QByteArray stored = readFile(m_library->logPath());
    // The edited row is written back with quoted fields, while the foreign line keeps its unquoted
    // form.
    EXPECT_TRUE(stored.contains("\"alpha.mp4\",\"new\",")) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(foreign)) << stored.toStdString();
}

// The typed text may stand anywhere in a label, so "ew" finds "news". Empty text gives all labels,
// and the matches keep the order of the list.
TEST_F(HistoryRowsTest, LabelSuggestionsMatchWhatIsTypedIgnoringCase)
{
    const QStringList labels{QStringLiteral("climate"), QStringLiteral("climbing"), QStringLiteral("news")};
    const std::pair<const char *, QStringList> cases[] = {
        {"CLI", {QStringLiteral("climate"), QStringLiteral("climbing")}},
        {"", labels},
        {"ew", {QStringLiteral("news")}},
        {"zzz", {}},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(HistoryRowEditing::suggestions(labels, QString::fromUtf8(typed)), expected) << typed;
}

// --- Original sources -----------------------------------------------------------------------------

TEST_F(HistoryRowsTest, SourcesAreKeyedByVideoIdElseFileName)
{
    HistoryEntry withId;
    withId.videoId = QStringLiteral("abcDEF12345");
    // A file name is set here too, to show that the video id wins over it.
    withId.filename = QStringLiteral("ignored.mp4");
    HistoryEntry withoutId;
    withoutId.filename = QStringLiteral("clip.mov");
    // A key made from a file name starts with "filename::", which keeps it apart from the video
    // ids, and its type is stored beside it.
    const std::pair<HistoryEntry, SourceDetails::Key> cases[] = {
        {withId, {QStringLiteral("abcDEF12345"), QStringLiteral("video_id")}},
        {withoutId, {QStringLiteral("filename::clip.mov"), QStringLiteral("filename")}},
    };
    for (const auto &[entry, key] : cases)
        EXPECT_EQ(HistoryRowEditing::keyFor(entry), key) << entry.filename.toStdString();
}

// The album has to survive the way from the stored record through the draft and back into the
// store. The second half checks that nothing of it leaks into the draft of another row.
TEST_F(HistoryRowsTest, EditingAStoredMusicSourceKeepsItsAlbumAndFlashesTheLine)
{
    writeLog("2024-03-01 09:00,ann,Ann,Song,https://example.com/a,20240101,ida,song.mp3,,\n"
             "2024-03-02 09:00,bob,Bob,Other,https://example.com/b,20240101,idb,other.mp4,,\n");
    OriginalSource stored;
    stored.keyType = QStringLiteral("video_id");
    stored.sourceType = SourceCategory::Music;
    stored.title = QStringLiteral("Blue Train");
    stored.creator = QStringLiteral("John Coltrane");
    stored.album = QStringLiteral("Blue Train");
    stored.addedDate = QStringLiteral("2024-03-01 10:00");
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("ida"), stored));
    // Tests the conversion alone first, so a lost album can be told apart from a fault in the
    // popover or the store.
    EXPECT_EQ(OriginalSourceDraft::fromSource(stored).toOriginalSource(QStringLiteral("video_id")).album,
              stored.album);

    HistoryRowEditing *editing = tab().editing();
    // The saved mark goes away by itself; a short time keeps the wait below brief.
    editing->setSavedFlashForTesting(50);
    HistoryRowList *rows = view().rows();
    const HistoryEntry song = entryNamed(QStringLiteral("song.mp3"));
    // Gives the row its source as well, so that the popover opens on the stored record and not on
    // an empty one.
    list().setOriginalSource(QStringLiteral("ida"), stored);
    rows->openSourcePopover(rowOf(QStringLiteral("song.mp3")));
    ASSERT_TRUE(rows->sourcePopover());
    EXPECT_EQ(editing->editDraft().album, QStringLiteral("Blue Train"));
    rows->sourcePopover()->saveButton()->click();
    EXPECT_FALSE(editing->editingEntryId());
    // Read from the store after the click, so this is the record as saved and not the draft.
    EXPECT_EQ(m_library->originalSources().lookup(QStringLiteral("ida"), std::nullopt)->album, stored.album);
    EXPECT_EQ(editing->recentlySavedId(), song.id);
    ASSERT_TRUE(waitFor([editing] { return !editing->recentlySavedId(); }));

    // "+ add original source" starts an empty film/TV copy, whatever was open before.
    rows->openSourcePopover(rowOf(QStringLiteral("other.mp4")));
    // Equal to a new draft, so neither the title nor the album of the song is left over.
    EXPECT_EQ(editing->editDraft(), OriginalSourceDraft());
    // An empty draft cannot be saved.
    EXPECT_FALSE(rows->sourcePopover()->saveButton()->isEnabled());
}

// A failed save must lose nothing: the popover stays open with its error, the draft keeps the
// typed title, and the row does not show a source that was not stored.
TEST_F(HistoryRowsTest, SourceSaveThatCannotReachTheDiskKeepsThePopoverAndTheDraft)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    HistoryRowList *rows = view().rows();
    rows->openSourcePopover(0);
    SourceEditPopover *popover = rows->sourcePopover();
    ASSERT_TRUE(popover);
    OriginalSourceDraft draft;
    draft.title = QStringLiteral("Nightly News");
    // Set directly instead of typed, as this case is about the save and not the fields.
    tab().editing()->setEditDraft(draft);
    // The store's file cannot be appended to once a folder stands in its place.
    QFile::remove(OriginalSourceStore::filePathIn(library().folder()));
    // Opening a folder as a file for appending fails whatever rights the test runs with; a
    // write-protected file would not stop a privileged user.
    ASSERT_TRUE(QDir().mkpath(OriginalSourceStore::filePathIn(library().folder())));
    // The failure is known as soon as this returns, so the checks below need no wait.
    EXPECT_FALSE(tab().editing()->saveSource(list().entryAt(0)));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_FALSE(popover->errorLabel()->isHidden());
    EXPECT_TRUE(popover->errorLabel()->styleSheet().contains(QStringLiteral("#d70015"))); // red, not the saved orange
    EXPECT_FALSE(list().index(0).data(HistoryListModel::SourceLineRole).toString().contains(QStringLiteral("Nightly")));
    EXPECT_EQ(tab().editing()->editDraft().title, QStringLiteral("Nightly News"));
    // The editing is still open for this entry, so the user can try again.
    EXPECT_EQ(tab().editing()->editingEntryId(), list().entryAt(0).id);
    EXPECT_FALSE(tab().editing()->recentlySavedId());
}

// --- Proxies ---------------------------------------------------------------------------------------

TEST_F(HistoryRowsTest, ProxyRulesProgressTextAndTourBadges)
{
    // The percentage is cut off, not rounded: 0.015 shows 1% and 0.999 shows 99%. Up to and
    // including 0.01 the text has no number.
    const std::pair<double, const char *> progress[] = {
        {0.005, "generating proxy..."}, {0.01, "generating proxy..."}, {0.015, "generating proxy — 1%"},
        {0.999, "generating proxy — 99%"}, {1.0, "generating proxy — 100%"},
    };
    for (const auto &[fraction, text] : progress)
        EXPECT_EQ(HistoryRowRules::proxyProgressText(fraction), QString::fromUtf8(text)) << fraction;

    struct Tour
    {
        qint64 step;
        qint64 mainStep;
        bool hasBadge;
        qsizetype index;
        // No value means no tour badge, false a video badge and true an audio badge.
        std::optional<bool> audio;
    };
    // On the step in question, rows 0 and 1 get a video badge and row 2 an audio one. The
    // remaining cases change one input each, a row out of range, an existing badge or another
    // step, and get none.
    const Tour tours[] = {
        {1, 5, false, 0, false}, {1, 5, false, 1, false}, {1, 5, false, 2, true}, {1, 5, false, 3, std::nullopt},
        {1, 5, true, 0, std::nullopt}, {1, 4, false, 0, std::nullopt}, {2, 5, false, 0, std::nullopt},
        {1, 5, false, -1, std::nullopt},
    };
    for (const Tour &tour : tours)
        EXPECT_EQ(HistoryRowRules::tourBadge(tour.step, tour.mainStep, tour.hasBadge, tour.index), tour.audio)
            << tour.step << " " << tour.mainStep << " " << tour.hasBadge << " " << tour.index;
}

// Badges stand for kinds, not files: deleting one removes all the entry's proxies of that kind
// from disk and from the lists, and leaves the other kind alone.
TEST_F(HistoryRowsTest, DeletingABadgeDeletesEveryProxyOfItsKind)
{
    // An object of its own, apart from the tab's, so that no scan of the tab replaces the lists
    // set here.
    HistoryProxies proxies(DiagnosticsManager::shared());
    const QUuid id = QUuid::createUuid();
    QStringList files;
    // The order matters below: files 0 to 2 are video and 3 and 4 are audio. The last extension is
    // in capitals, so the kind must not depend on case.
    for (const char *name : {"a_proxy_draft.mp4", "a_proxy_high.mp4", "a_proxy_standard.mov", "a_proxy_high.flac",
                             "a_proxy_standard.MP3"})
        files.append(writeFile(QStringLiteral("lib/_proxies/") + QLatin1String(name), "x"));
    // The draft at index 0 is left out here, because the job below adds it.
    proxies.setFileURLs({{id, files.mid(1)}});
    // A just-made draft proxy leads the list; three video and two audio proxies give two badges.
    proxies.setGeneratorForTesting([&files](auto &&...) {
        return QtFuture::makeReadyFuture(std::optional<QString>(files.first()));
    });
    proxies.generateProxy(id, QStringLiteral("/lib/a.mp4"), QStringLiteral("draft"), Format::VideoLow);
    ASSERT_TRUE(waitFor([&proxies, &id] { return proxies.successFile(id).has_value(); }));
    EXPECT_EQ(proxies.proxyList(id).first(), files.first());
    // Each kind shows one badge, which names the first file of that kind: index 0 for video and 3
    // for audio.
    EXPECT_EQ(proxies.badges(id), (QStringList{files.at(0), files.at(3)}));

    // The file passed in decides the kind, here video, so only the files from index 3 on may be
    // left.
    proxies.deleteProxyKind(id, files.at(0), proxies.proxyList(id));
    for (int n = 0; n < files.size(); ++n)
        EXPECT_EQ(QFile::exists(files.at(n)), n >= 3) << files.at(n).toStdString();
    EXPECT_EQ(proxies.fileURLs(id), (QStringList{files.at(3), files.at(4)}));
    EXPECT_FALSE(proxies.successFile(id)); // the ready line was for a video proxy
    EXPECT_EQ(proxies.badges(id), QStringList{files.at(3)});

    // Passing the second audio file removes the first one too.
    proxies.deleteProxyKind(id, files.at(4), proxies.proxyList(id));
    EXPECT_TRUE(proxies.fileURLs(id).isEmpty());
    EXPECT_FALSE(QFile::exists(files.at(3)));
}

// The settings' "delete all proxies" removes the proxies folder while the history window is open:
// a ready line that named one of its files goes with it.
TEST_F(HistoryRowsTest, ProxiesDeletedElsewhereLeaveTheOpenWindow)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    writeFile(m_library->folder() + QStringLiteral("/alpha.mp4"), "x");
    HistoryProxies *proxies = tab().proxies();
    // The proxy lies in the library's own proxies folder, which is removed as a whole below.
    const QString proxy = writeFile(m_library->folder() + QStringLiteral("/_proxies/alpha_proxy_draft.mp4"), "x");
    proxies->setGeneratorForTesting(
        [proxy](auto &&...) { return QtFuture::makeReadyFuture(std::optional<QString>(proxy)); });
    const QUuid id = entryNamed(QStringLiteral("alpha.mp4")).id;
    proxies->generateProxy(id, m_library->folder() + QStringLiteral("/alpha.mp4"), QStringLiteral("draft"),
                           Format::VideoLow);
    ASSERT_TRUE(waitFor([&] { return proxies->successFile(id).has_value(); }));

    // No call tells the tab about the removal, so the wait below passes only if the window notices
    // it by itself.
    ASSERT_TRUE(QDir(m_library->folder() + QStringLiteral("/_proxies")).removeRecursively());
    ASSERT_TRUE(waitFor([&] { return !proxies->successFile(id) && proxies->badges(id).isEmpty(); }));
}

// Cancelling takes the running line away before the child process has ended, and the later end
// must not turn into a failure. After that come the two ways a job does fail: no source file, and
// an end without a result.
TEST_F(HistoryRowsTest, CancelStopsTheJobAtOnceAndNoFailedLineFollows)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n");
    writeFile(m_library->folder() + QStringLiteral("/alpha.mp4"), "x");
    HistoryProxies *proxies = tab().proxies();
    // Short delays, so that the waits for the failed line to go do not hold up the case.
    proxies->setFailedDelaysForTesting(100, 50);
    // A sleeping child stands in for the media processor.
    std::unique_ptr<ProcessRunner> runner;
    proxies->setGeneratorForTesting([&runner](const QString &, const QString &, Format,
                                              ProxyQueueManager::ProgressHandler progress,
                                              ProxyQueueManager::ProcessRef processRef) {
        runner = std::make_unique<ProcessRunner>();
        // The child sleeps for 30 seconds, far longer than the case should take, so an early end
        // comes from the cancel.
        QFuture<int> ended = runner->run(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, {}, {});
        // Handing over the runner is what lets the cancel reach the process.
        processRef(runner.get());
        progress(0.427);
        // The stopped child gives the same empty result as a failed job, so only the cancel can
        // account for the missing failed line.
        return ended.then([](int) { return std::optional<QString>(); });
    });
    const HistoryEntry alpha = entryNamed(QStringLiteral("alpha.mp4"));
    HistoryRowList *rows = view().rows();
    // Measured before the job starts, as the base for noticing that the row has grown.
    const int baseHeight = rows->visualRect(list().index(0)).height();
    proxies->generateProxy(alpha.id, list().fileFor(alpha.id), QStringLiteral("draft"), Format::VideoLow);
    ASSERT_TRUE(waitFor([&] { return proxies->progress(alpha.id) == 0.427; }));
    ASSERT_TRUE(proxies->hasProcess(alpha.id));
    // The row grows with the running line on a later layout; until then the rectangle used for the
    // click below would be out of date.
    ASSERT_TRUE(waitFor([&] { return rows->visualRect(list().index(0)).height() > baseHeight; })); // the running line

    // The row's "cancel": the line goes at once, the child is stopped, and its end shows nothing.
    const QModelIndex index = list().index(0);
    const QRect cancel = rows->delegate()->geometry(rows->visualRect(index), index).cancelButton;
    // A null rectangle would send the click to a place that is not the button.
    ASSERT_FALSE(cancel.isNull());
    // The ids are taken before the click, so that a cancel logged earlier is not mistaken for this
    // one.
    const QSet<QString> cancelledBefore = loggedEventIds(QStringLiteral("proxy generation cancelled"));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cancel.center());
    EXPECT_FALSE(proxies->progress(alpha.id));
    EXPECT_FALSE(proxies->hasProcess(alpha.id));
    // A click on a row normally toggles its tick; the one on "cancel" must not.
    EXPECT_FALSE(list().checkedIDs().contains(alpha.id));
    // The stopped child's end is handled once it is logged as cancelled.
    ASSERT_TRUE(waitFor([&] { return loggedEventIds(QStringLiteral("proxy generation cancelled")) != cancelledBefore; }));
    EXPECT_FALSE(proxies->failed(alpha.id));
    EXPECT_FALSE(proxies->progress(alpha.id));

    // Without a source file the failed line shows, and goes after its timer.
    proxies->generateProxy(alpha.id, std::nullopt, QStringLiteral("draft"), Format::VideoLow);
    // Without a file there is no job to wait for, so the failure shows at once.
    EXPECT_TRUE(proxies->failed(alpha.id));
    ASSERT_TRUE(waitFor([&] { return !proxies->failed(alpha.id); }));
    // A job that ends without a file fails too.
    proxies->setGeneratorForTesting([](auto &&...) { return QtFuture::makeReadyFuture(std::optional<QString>()); });
    // The path need not exist, because this generator ignores its arguments.
    proxies->generateProxy(alpha.id, QStringLiteral("/x.mp4"), QStringLiteral("draft"), Format::VideoLow);
    // This failure comes through a future, so it has to be waited for, unlike the one above.
    ASSERT_TRUE(waitFor([&] { return proxies->failed(alpha.id); }));
    ASSERT_TRUE(waitFor([&] { return !proxies->failed(alpha.id); }));
}

TEST_F(HistoryRowsTest, QuittingTerminatesEveryRegisteredJob)
{
    // Used directly, without the tab: being registered is enough for a job to be ended.
    ProcessRunner runner;
    QFuture<int> ended = runner.run(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, {}, {});
    ProxyQueueManager::registerJob(&runner);
    ProxyQueueManager::terminateAll();
    ASSERT_TRUE(waitFor([&ended] { return ended.isFinished(); }));
    // 15 is the number of SIGTERM, which shows that the child was stopped and did not run to its
    // end.
    EXPECT_EQ(ended.result(), 15);
    // The runner is a local, so its pointer is taken out of the register before it goes out of
    // scope.
    ProxyQueueManager::unregisterJob(&runner);
}

// --- Finding moved files ---------------------------------------------------------------------------

TEST_F(HistoryRowsTest, LocatingKeepsAndRevealsOneHitAndReportsNone)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,Holiday_Beach_2019.mov,,\n");
    // Outside the library folder, so the list has no file for the row until the search finds this
    // one.
    const QString moved = writeFile(QStringLiteral("media/usb/Holiday_Beach_2019.mov"), "x");
    HistoryLocate *locate = tab().locate();
    // The environment below captures this list by reference, so changing it later changes where
    // the next search looks.
    QStringList roots{homePath(QStringLiteral("media"))};
    locate->setEnvironmentForTesting([&roots, this] {
        return SpotlightLocator::Environment{m_library->folder(), QString(), roots, {}};
    });
    QStringList revealed;
    locate->setRevealForTesting([&revealed](const QString &path) { revealed.append(path); });
    // Both spies exist before the first search, so their counts cover the whole case.
    QSignalSpy notFound(locate, &HistoryLocate::fileNotFound);
    QSignalSpy finished(locate, &HistoryLocate::finished);
    const HistoryEntry entry = list().entryAt(0);
    EXPECT_FALSE(list().fileFor(entry.id));

    // "Show in Folder" on a row without a file searches; one hit becomes the row's file.
    choose(entry, QStringLiteral("Show in Folder"));
    ASSERT_TRUE(waitFor([&finished] { return finished.count() == 1; }));
    EXPECT_EQ(revealed, QStringList{moved});
    EXPECT_EQ(list().fileFor(entry.id), moved);
    EXPECT_FALSE(list().index(0).data(HistoryListModel::FileMissingRole).toBool());
    EXPECT_EQ(notFound.count(), 0);
    // A known text, so that the check below can tell a real copy from an old content of the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    choose(entry, QStringLiteral("Copy File Path"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), moved);

    // No hit: the alert and one error-log line, again on a repeat; the kept file stays.
    roots = {homePath(QStringLiteral("nowhere"))};
    // Searches now look only in a folder without the file; the count taken here is the base for
    // one new line per attempt.
    const int linesBefore = errorLogLines();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        locate->locateOnThisMac(entry);
        // The first search already counted once, so attempt 1 waits for 2 and attempt 2 for 3.
        ASSERT_TRUE(waitFor([&finished, attempt] { return finished.count() == 1 + attempt; }));
        EXPECT_EQ(notFound.count(), attempt);
        EXPECT_EQ(errorLogLines(), linesBefore + attempt);
    }
    // Still the one from the first search: a search without a hit reveals nothing.
    EXPECT_EQ(revealed.size(), 1);
    EXPECT_EQ(list().fileFor(entry.id), moved);
    QFile log(ErrorLogger::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Only the end of the log is compared: the last line closes with the file name and the source
    // address, so whatever stands before the tag does not matter.
    EXPECT_TRUE(log.readAll().trimmed().endsWith(
        "[locateOnThisComputer]: search of this computer found nothing for Holiday_Beach_2019.mov / "
        "https://example.com/a"));
}

TEST_F(HistoryRowsTest, SeveralCopiesOpenThePickerInTheFirstCopysFolder)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,Holiday_Beach_2019.mov,,\n");
    // This copy lies in the first search root, so its folder is where the picker should open.
    const QString first = writeFile(QStringLiteral("media/one/Holiday_Beach_2019.mov"), "x");
    writeFile(QStringLiteral("media/two/Holiday_Beach_2019.mov"), "x");
    // Any file may be picked, also one the search did not find.
    const QString picked = writeFile(QStringLiteral("elsewhere/renamed.mov"), "x");
    HistoryLocate *locate = tab().locate();
    locate->setEnvironmentForTesting([this] {
        return SpotlightLocator::Environment{
            m_library->folder(), QString(), {homePath(QStringLiteral("media/one")), homePath(QStringLiteral("media/two"))}, {}};
    });
    QStringList revealed;
    locate->setRevealForTesting([&revealed](const QString &path) { revealed.append(path); });
    QSignalSpy picker(locate, &HistoryLocate::pickerOpened);
    QSignalSpy finished(locate, &HistoryLocate::finished);
    const HistoryEntry entry = list().entryAt(0);

    // The answer is set before the search starts, because the picker comes up during it and would
    // otherwise have none to take.
    FileDialogs::setNextAnswerForTesting(picked);
    locate->locateOnThisMac(entry);
    ASSERT_TRUE(waitFor([&finished] { return finished.count() == 1; }));
    ASSERT_EQ(picker.count(), 1);
    // The signal carries the message first and the starting folder second.
    EXPECT_EQ(picker.at(0).at(0).toString(),
              QStringLiteral("Corvantis found 2 files named \"Holiday_Beach_2019.mov\". Choose the one you want to use."));
    EXPECT_EQ(picker.at(0).at(1).toString(), QFileInfo(first).absolutePath());
    EXPECT_EQ(HistoryLocate::pickerTitle(), QStringLiteral("Multiple copies found \u2014 pick the right one"));
    // The picked file is kept although it is neither of the two hits and has another name.
    EXPECT_EQ(list().fileFor(entry.id), picked);
    EXPECT_EQ(revealed, QStringList{picked});

    // A cancelled picker changes nothing.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    locate->locateOnThisMac(entry);
    ASSERT_TRUE(waitFor([&finished] { return finished.count() == 2; }));
    EXPECT_EQ(list().fileFor(entry.id), picked);
    // Still one, from the first pick: the cancelled picker revealed nothing.
    EXPECT_EQ(revealed.size(), 1);
}

// --- Row menu, tap, hover and thumbnails ------------------------------------------------------------

TEST_F(HistoryRowsTest, RowWithoutFileCopiesNoPathAndCitesFromTheMenu)
{
    // Beta has no file, no video id and "NA" as its date, so it takes the other branch in the
    // checks below.
    writeLogWithAlphaFile("2024-03-05 14:20,ann,Ann,Alpha,https://example.com/a,2024-03-05,ida,Alpha.mov,,\n"
                          "2024-03-06 09:00,bob,Bob,Beta,https://unknown.example/b,NA,,Beta.mov,,\n");
    const HistoryEntry alpha = entryNamed(QStringLiteral("Alpha.mov"));
    const HistoryEntry beta = entryNamed(QStringLiteral("Beta.mov"));
    QClipboard *clipboard = QGuiApplication::clipboard();

    // A known text shows that "Copy File Path" on a row without a file leaves the clipboard alone
    // instead of emptying it.
    clipboard->setText(QStringLiteral("before"));
    choose(beta, QStringLiteral("Copy File Path"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    choose(alpha, QStringLiteral("Copy File Path"));
    EXPECT_EQ(clipboard->text(), m_library->folder() + QStringLiteral("/Alpha.mov"));
    choose(beta, QStringLiteral("Copy Source URL"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("https://unknown.example/b"));

    choose(alpha, QStringLiteral("MLA"));
    // The platform is taken from the entry, so the check does not depend on how it is worked out
    // for this address. The same day reads "5 Mar 2024" here and "March 5, 2024" in the full
    // record.
    EXPECT_EQ(clipboard->text(), QStringLiteral("ann. \"Alpha.\" ") + alpha.platform
                                     + QStringLiteral(", 5 Mar 2024, https://example.com/a."));
    choose(alpha, QStringLiteral("Full Record"));
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("\nPublished: March 5, 2024\n")));

    // The on-screen credit: the record's template when the entry has one, else the social one;
    // an empty credit leaves the clipboard as it was.
    OriginalSource film;
    film.keyType = QStringLiteral("video_id");
    film.sourceType = SourceCategory::FilmTV;
    film.title = QStringLiteral("Jaws");
    film.year = QStringLiteral("1975");
    film.studio = QStringLiteral("Universal");
    film.addedDate = QStringLiteral("2024-03-05 14:20");
    // Stored under alpha's video id, so alpha's credit now comes from the film record, while beta
    // has no record and uses the social template.
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("ida"), film));
    choose(alpha, QStringLiteral("On-screen"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Jaws (1975) \u2014 Universal"));
    // With this template beta's credit is its platform, a slash and the handle "bob".
    AttributionFormatter::setFormatString(settings(), QStringLiteral("{platform}/{handle}"), AttributionFormatter::FormatType::social);
    // With an empty platform the comparison below would prove little about the template.
    ASSERT_FALSE(beta.platform.isEmpty());
    choose(beta, QStringLiteral("On-screen"));
    EXPECT_EQ(clipboard->text(), beta.platform + QStringLiteral("/bob"));
    // An empty template gives an empty credit, which is how the case reaches the branch that must
    // not touch the clipboard.
    AttributionFormatter::setFormatString(settings(), QString(), AttributionFormatter::FormatType::social);
    clipboard->setText(QStringLiteral("kept"));
    choose(beta, QStringLiteral("On-screen"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

// Sends real mouse events to the viewport, so the positions have to match the current layout. The
// steps build on each other: the pointer left on alpha by the clicks is what the hover part starts
// from.
TEST_F(HistoryRowsTest, TapTicksAndSuccessHoverAndThumbnails)
{
    writeLogWithAlphaFile("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,Alpha.mov,,\n"
                          "2024-03-02 09:00,bob,Bob,Beta,https://example.com/b,20240101,,Beta.mov,,\n");
    HistoryRowList *rows = view().rows();
    const int alphaRow = rowOf(QStringLiteral("Alpha.mov"));
    const int betaRow = rowOf(QStringLiteral("Beta.mov"));
    const HistoryEntry alpha = list().entryAt(alphaRow);
    // Kept from before the proxy is made; its height is compared again once the ready line has
    // appeared.
    const QRect alphaRect = rows->visualRect(list().index(alphaRow));
    // A point on the title, away from every control of the row.
    const QPoint onAlpha = alphaRect.topLeft() + QPoint(HistoryRowDelegate::checkWidth + 260, 6);

    // A tap toggles the tick.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, onAlpha);
    EXPECT_TRUE(list().checkedIDs().contains(alpha.id));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, onAlpha);
    EXPECT_FALSE(list().checkedIDs().contains(alpha.id));

    // A proxy made while the pointer rests on its row stays green when the pointer leaves, and
    // goes when it comes back.
    HistoryProxies *proxies = tab().proxies();
    // The pointer must already rest on the row when the proxy is made, as that is the case in
    // which leaving must not count as having seen the result.
    QTest::mouseMove(rows->viewport(), onAlpha);
    // A made proxy is on disk: a ready line whose file is gone goes at the next refresh.
    const QString made = writeFile(QStringLiteral("Alpha_proxy_draft.mp4"), "x");
    proxies->setGeneratorForTesting([made](auto &&...) {
        return QtFuture::makeReadyFuture(std::optional<QString>(made));
    });
    proxies->generateProxy(alpha.id, m_library->folder() + QStringLiteral("/Alpha.mov"), QStringLiteral("draft"),
                           Format::VideoLow);
    ASSERT_TRUE(waitFor([&] { return proxies->successFile(alpha.id).has_value(); }));
    // The ready line's row grows on the next layout.
    ASSERT_TRUE(waitFor([&] { return rows->visualRect(list().index(alphaRow)).height() > alphaRect.height(); }));
    // Works out the position afresh on each call, because the ready line makes alpha's row taller
    // and can move the other one.
    const auto titleOf = [&](int row) {
        return rows->visualRect(list().index(row)).topLeft() + QPoint(HistoryRowDelegate::checkWidth + 260, 6);
    };
    // Leaving the row keeps the ready line; only coming back to it, below, takes it away.
    QTest::mouseMove(rows->viewport(), titleOf(betaRow));
    EXPECT_TRUE(proxies->successFile(alpha.id));
    QTest::mouseMove(rows->viewport(), titleOf(alphaRow));
    EXPECT_FALSE(proxies->successFile(alpha.id));

    // The film icon asks for a thumbnail once, and never for a row without a file.
    int asked = 0;
    // Answers at once instead of later, so the thumbnail is there as soon as the hover call
    // returns and no wait is needed.
    rows->setThumbnailRequestForTesting([&asked](const QString &, const QString &key, auto done) {
        ++asked;
        // The request is keyed by alpha's video id.
        EXPECT_EQ(key, QStringLiteral("ida"));
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::gray);
        done(image);
    });
    const HistoryEntry beta = list().entryAt(betaRow);
    rows->hoverFilmIcon(betaRow);
    // The hover is noted even though beta has no file to make a picture from.
    EXPECT_EQ(rows->thumbnailHoverId(), beta.id);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(rows->thumbnail(beta.id));
    rows->leaveFilmIcon();
    EXPECT_FALSE(rows->thumbnailHoverId());
    rows->hoverFilmIcon(alphaRow);
    rows->leaveFilmIcon();
    rows->hoverFilmIcon(alphaRow);
    // Two hovers, one request: the second uses the picture kept from the first.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rows->thumbnail(alpha.id));
    rows->leaveFilmIcon();

    // The icon the row draws: the film symbol, described for screen readers.
    const QImage icon = FilmIconDragView::currentIcon(Qt::black, 2.0);
    // The description travels as text inside the image, so it is read from the image itself.
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.text(QStringLiteral("Description")), QStringLiteral("drag file"));
}

// The thumbnail is a window of its own over the list: it goes whenever something else takes the
// pointer's place or the keyboard, and never stays over a menu, a dialog or scrolled rows.
TEST_F(HistoryRowsTest, TheThumbnailGoesWhenAMenuADialogOrScrollingComes)
{
    QByteArray log;
    // Forty rows are meant to make the list longer than the view, so that the scrolling case has
    // somewhere to go.
    for (int n = 0; n < 40; ++n) {
        const QByteArray name = "Clip" + QByteArray::number(n) + ".mov";
        log += "2024-03-01 09:00,ann,Ann,Clip,https://example.com/" + QByteArray::number(n) + ",20240101,id"
               + QByteArray::number(n) + "," + name + ",,\n";
        // Each row gets a file, since a row without one asks for no thumbnail and would show no
        // popup.
        writeFile(m_library->folder() + QLatin1Char('/') + QString::fromLatin1(name), "x");
    }
    writeLog(log);
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([this] { return m_library->entriesReady(); }));
    // Only row 0 is hovered below, so its file is the one to wait for.
    ASSERT_TRUE(waitFor([this] { return list().filesReady() && list().rowCount() == 40 && list().fileFor(list().entryAt(0).id); }));
    HistoryRowList *rows = view().rows();
    rows->setThumbnailRequestForTesting([](const QString &, const QString &, auto done) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::gray);
        done(image);
    });
    // Looked up by object name on each call, because the label need not exist before the first
    // hover.
    const auto popup = [rows] { return rows->findChild<QLabel *>(QStringLiteral("thumbnailPopup")); };
    const struct {
        const char *name;
        std::function<void()> act;
    } comings[] = {
        {"the icon's menu", [rows] {
             // The rectangle is worked out when the action runs, after the loop has scrolled back
             // to the top.
             const QRect icon = HistoryRowDelegate::iconRect(rows->visualRect(rows->model()->index(0, 0)));
             QContextMenuEvent menu(QContextMenuEvent::Mouse, icon.center(), rows->viewport()->mapToGlobal(icon.center()));
             QApplication::sendEvent(rows->viewport(), &menu);
         }},
        {"another window in front", [rows] {
             // The event is sent straight to the list, so the case does not depend on a window
             // system that really moves the focus.
             QEvent away(QEvent::WindowDeactivate);
             QApplication::sendEvent(rows, &away);
         }},
        {"scrolling", [rows] { rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->value() + 40); }},
    };
    for (const auto &coming : comings) {
        // The actions leave the list scrolled or the popup hidden, so each round starts again from
        // the top with a new hover.
        rows->verticalScrollBar()->setValue(0);
        rows->hoverFilmIcon(0);
        // Without this check a popup that had not come up at all would pass as one that went away.
        ASSERT_TRUE(popup() && popup()->isVisible()) << coming.name;
        coming.act();
        EXPECT_FALSE(popup()->isVisible()) << coming.name;
        // Closes a menu that the action may have opened, so that it does not take the pointer or
        // the keyboard in the next round.
        for (QWidget *menu : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu *>(menu))
                menu->close();
        }
    }
}

TEST_F(HistoryRowsTest, RefreshFindsTheProxiesOfALocatedFileAndDropsThoseGone)
{
    writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,Alpha.mov,,\n"
             "2024-03-02 09:00,bob,Bob,Beta,https://example.com/b,20240101,idb,Beta.mov,,\n");
    const HistoryEntry alpha = entryNamed(QStringLiteral("Alpha.mov"));
    const HistoryEntry beta = entryNamed(QStringLiteral("Beta.mov"));
    // Alpha was found elsewhere under another name; its proxy carries that name.
    list().setResolvedFile(alpha.id, homePath(QStringLiteral("media/Alpha renamed.mov")));
    // The name is built from the located file's "Alpha renamed" and not from the logged "Alpha",
    // so the scan must use the file the row resolved to.
    const QString alphaProxy = writeFile(m_library->folder() + QStringLiteral("/_proxies/Alpha renamed_proxy_draft.mp4"), "v");
    // Beta has no file at all; its proxy is matched by the name in the log.
    const QString betaProxy = writeFile(m_library->folder() + QStringLiteral("/_proxies/Beta_proxy_high.mp3"), "a");
    QSignalSpy refreshed(&tab(), &HistoryTabPresenter::proxyFilesChanged);

    // The tab's own scan on loading may still be on its way; only the latest scan's answer counts.
    tab().refreshProxyFileURLs();
    // Waits for the answer itself and not for the signal, which the earlier scan may send as well.
    ASSERT_TRUE(waitFor([&] { return tab().proxies()->fileURLs(alpha.id) == QStringList{alphaProxy}; }));
    EXPECT_EQ(tab().proxies()->fileURLs(beta.id), QStringList{betaProxy});

    QFile::remove(betaProxy);
    // Signals may already have arrived, so the wait is for one more than now.
    const int before = refreshed.count();
    tab().refreshProxyFileURLs();
    ASSERT_TRUE(waitFor([&] { return refreshed.count() > before; }));
    // The new scan replaces the lists: alpha's proxy is still on disk and stays, while beta's
    // removed file is dropped.
    EXPECT_EQ(tab().proxies()->fileURLs(alpha.id), QStringList{alphaProxy});
    EXPECT_TRUE(tab().proxies()->fileURLs(beta.id).isEmpty());
}

} // namespace
