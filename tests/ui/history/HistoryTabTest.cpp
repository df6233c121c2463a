/*
 * Drives the history tab's view, presenter and list model over a real library log, folder watcher
 * and stores in a temporary home, and checks what a user would see or click. Data a case needs is
 * written to disk first, and the tab is then built over it, since the moment of building decides
 * what the tab finds. Results that come from reading files, watching the folder or searching are
 * awaited with waitFor, while effects checked right after a call must happen within that call.
 * News reaches the tab through AppBus, the presenter or the log file itself, and is read back from
 * widgets, model roles, signal spies and files.
 */
#include "../LayoutFaults.h"
#include "HistoryTabFixture.h"
#include "WaitFor.h"

#include "core/base/AppBus.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/FailedDownloadStore.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/history/FailedSection.h"
#include "ui/history/HistoryBottomBar.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryEmptyState.h"
#include "ui/history/HistoryHeader.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"
#include "ui/history/HistoryToolbar.h"
#include "ui/history/IntegrityBanner.h"
#include "ui/history/OrphanPopover.h"
#include "ui/history/WatcherBanner.h"
#include "ui/shell/WindowNavigator.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The ASSERT macros in the void helpers below leave only the helper, so a case goes on after a
// failed one and may then fail further down.
class HistoryTabTest : public HistoryTabFixture
{
protected:
    // The rows differ in ways the cases count on: dates rise from alpha to charlie, bravo is
    // titled in lower case, and its label is "Red" where the others have "red". No media files are
    // made, so a case that wants one on disk writes it itself.
    void writeThreeRows()
    {
        writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,red,\n"
                 "2024-03-02 09:00,bob,Bob,bravo,https://example.com/b,20240101,idb,bravo.mp4,Red,\n"
                 "2024-03-03 09:00,cy,Cy,Charlie,https://example.com/c,20240101,idc,charlie.mp4,red,\n");
    }

    // Replaces the whole store of failed downloads with the first `count` records, so a second
    // call changes the number and does not add to it. `count` must be from 0 to 2, as there are
    // two records to index. The tab is not told: once it is built, the case calls reloadFailed().
    void writeFailed(int count)
    {
        QByteArray json = "[";
        // The two errors differ on purpose: the 403 has a help entry behind its "more" button, the
        // name failure has none.
        const char *records[] = {
            R"({"date":"2024-03-04 10:00","url":"https://example.com/x","error":"HTTP Error 403: Forbidden"})",
            R"({"date":"2024-03-04 09:00","url":"https://example.com/y","error":"Name or service not known"})",
        };
        // The comma goes before each record but the first, so a count of 2 gives [first,second]
        // and a count of 0 gives [], both valid JSON.
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + QByteArray(records[i]);
        json += "]";
        // Opening a file for writing does not create its folder, which a fresh temporary home may
        // lack.
        QDir().mkpath(QFileInfo(FailedDownloadStore::filePath()).absolutePath());
        QFile file(FailedDownloadStore::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // A media file the log does not name, and original sources for ids that no row has.
    void writeStrayAndOrphans(const QStringList &ids)
    {
        // Placed in the library folder under a name that none of the three rows uses, so the
        // watcher counts it as not logged.
        writeFile(QStringLiteral("Videos/Corvantis/stray.mp4"), "x");
        OriginalSource record;
        record.keyType = QStringLiteral("video_id");
        record.sourceType = SourceCategory::Manual;
        record.title = QStringLiteral("Lost clip");
        record.addedDate = QStringLiteral("2024-03-05 10:00");
        for (const QString &id : ids)
            ASSERT_TRUE(m_library->originalSources().appendEvent(id, record));
    }

    // Where each widget stands in the order Tab walks from the tab's start (-1: not in it).
    static QList<qsizetype> tabPlaces(HistoryTabView &v, std::initializer_list<QWidget *> widgets)
    {
        // Qt's focus chain is a ring, so the walk starts after the tab and ends when it comes
        // round to it again. The chain also holds hidden widgets and ones that take no focus; the
        // places therefore tell order only, not whether Tab stops there.
        QList<QWidget *> order;
        for (QWidget *w = v.nextInFocusChain(); w != &v; w = w->nextInFocusChain())
            order.append(w);
        QList<qsizetype> places;
        for (QWidget *w : widgets)
            places.append(order.indexOf(w));
        return places;
    }

    // The header and rows, built after the rest of the tab, show where they always stood: the
    // header over the rows, both before the bottom bar for Tab.
    static void expectListInPlace(HistoryTabView &v)
    {
        ASSERT_TRUE(waitFor([&] { return v.header()->isVisible() && v.rows()->isVisible(); }));
        // Applies a pending layout now, as the geometries read next could otherwise be from before
        // the list was put in.
        v.layout()->activate();
        // QRect's bottom() is the last row of pixels inside, so a greater top means that the two
        // do not overlap.
        EXPECT_GT(v.rows()->geometry().top(), v.header()->geometry().bottom());
        EXPECT_GT(v.rows()->height(), v.header()->height());
        const QList<qsizetype> places = tabPlaces(v, {v.toolbar()->search(), v.header()->selectAll(), v.rows(),
                                                      v.bottomBar()->exportButton()});
        // Both halves are needed: places such as 4, 9, -1, 20 fail the sort, but -1, 4, 9, 20 are
        // sorted and only the check of the first place finds the missing widget. Together they
        // prove that no place is -1.
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.first() >= 0) << places.size();
    }

    // Reads through the model's index and role, as a row would, so the titles come filtered and in
    // the order shown.
    static QStringList titles(const HistoryListModel &model)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.index(row).data(HistoryListModel::TitleRole).toString());
        return out;
    }

};

} // namespace

TEST_F(HistoryTabTest, ALoggedDownloadShowsFirst)
{
    writeThreeRows();
    HistoryListModel &list = *view().model();
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 3; }));
    // The append and the notice are two steps here. The outcome is checked first, so that a
    // refused row is not mistaken for a list that failed to refresh.
    ASSERT_EQ(library().log().log(
        {.handle = QStringLiteral("dee"),
         .displayName = QStringLiteral("Dee"),
         .title = QStringLiteral("Delta"),
         .url = QStringLiteral("https://example.com/d"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("idd"),
         .filename = QStringLiteral("delta.mp4")}),
              CSVLogger::LogOutcome::Appended);
    AppBus::shared().postDownloadComplete();
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 4; }));
    EXPECT_EQ(titles(list).first(), QStringLiteral("Delta"));
}

// A logged address is outside text: only a web page goes to the browser, and its copy is the
// address as stored, whatever it holds.
TEST_F(HistoryTabTest, OnlyWebAddressesOpenAndAnyAddressCopies)
{
    // In turn: no address, a script, a local file, a scheme that is not for web pages, an address
    // with no scheme, and a host with a space in it.
    const char *refused[] = {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/a.mp4",
                             "example.com/a", "https://exa mple.com/a"};
    for (const char *url : refused) {
        HistoryEntry entry;
        entry.url = QString::fromUtf8(url);
        EXPECT_FALSE(tab().openSourceURL(entry)) << url;
        // Puts a known text on the clipboard first. Without it, copying the empty address could
        // pass by doing nothing on a clipboard that was empty already.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        tab().copyURL(entry);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), entry.url) << url;
    }
}

TEST_F(HistoryTabTest, FilterFromTheReportAndClearingIt)
{
    writeThreeRows();
    HistoryTabView &v = view();
    HistoryListModel &list = *v.model();
    // The letter "a" is in Alpha, bravo and Charlie, so the search hides nothing itself. It is
    // there to show later that clearing the source filter leaves the search text alone.
    v.toolbar()->search()->setText(QStringLiteral("a"));
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 3; }));
    EXPECT_FALSE(v.sourceFilterBanner()->isVisible());

    // Two ids are asked for but only "ida" has a row, so the banner counts 1: the sources found,
    // not those requested.
    tab().navigator().filterHistoryToSources({QStringLiteral("ida"), QStringLiteral("nope")}, {});
    ASSERT_TRUE(waitFor([&] { return v.sourceFilterBanner()->isVisible(); }));
    EXPECT_EQ(v.sourceFilterText()->text(), QStringLiteral("showing 1 sources from report"));
    // Built when the filter came, it still stands right over the list.
    const QLayout *column = v.layout();
    // The banner and the list area each sit in a wrapper widget, and it is the wrappers that are
    // neighbours in the tab's layout.
    EXPECT_EQ(column->indexOf(v.sourceFilterBanner()->parentWidget()) + 1,
              column->indexOf(v.currentListArea()->parentWidget()));
    // And there for Tab too.
    const QList<qsizetype> places = tabPlaces(v, {v.toolbar()->labels(), v.clearFilterButton(), v.header()->selectAll()});
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.first() >= 0);
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("Alpha")});

    v.clearFilterButton()->click();
    EXPECT_FALSE(v.sourceFilterBanner()->isVisible());
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.searchText(), QStringLiteral("a"));

    // no user info: the banner with 0 and no rows
    tab().navigator().filterHistoryToSources({}, {});
    ASSERT_TRUE(waitFor([&] { return v.sourceFilterBanner()->isVisible(); }));
    EXPECT_EQ(v.sourceFilterText()->text(), QStringLiteral("showing 0 sources from report"));
    EXPECT_EQ(list.rowCount(), 0);
    // A filter that matches nothing must not look like an empty library, so the empty state stays
    // away although there are no rows.
    EXPECT_NE(v.currentListArea(), static_cast<QWidget *>(v.emptyState()));
}

TEST_F(HistoryTabTest, ALongLogShowsThatItIsLoadingUntilItsRowsAreInOrder)
{
    QByteArray rows;
    // arg() fills each %1 in the row with the same number, so the ids, addresses and file names
    // are all distinct.
    for (int n = 0; n < 2500; ++n)
        rows += QStringLiteral("2024-03-01 09:00,u%1,U,clip %1,https://example.com/%1,20240101,id%1,clip%1.mp4,,\n").arg(n).toUtf8();
    // Written without writeLog(), which would reload the library and wait for it; the entries must
    // still be unread when the tab appears.
    writeFile(m_library->logPath(), header + rows);
    // Built here and not through view(), whose wait could let the loading text come and go before
    // the case looks.
    HistoryTabView v(new HistoryTabPresenter(HandedServices::over(*m_library, *m_watcher), new HistoryListModel(*m_library)));
    v.resize(900, 500);
    v.show();
    // Asks for the current list area at each call, and gives an empty string when it has no label
    // or the label is hidden.
    const auto loadingText = [&v] {
        const auto *text = v.currentListArea()->findChild<QLabel *>();
        return text && text->isVisible() ? text->text() : QString();
    };
    EXPECT_EQ(loadingText(), QStringLiteral("loading history..."));
    // Kept only to compare addresses: once the rows are there, another widget must have taken its
    // place.
    const QWidget *loading = v.currentListArea();
    ASSERT_TRUE(waitFor([&] { return v.model()->rowCount() == 2500; }));
    EXPECT_NE(v.currentListArea(), loading);

    expectListInPlace(v);
}

// Built late, behind the empty state, the list still shows in place once a first row is logged.
TEST_F(HistoryTabTest, TheFirstRowLoggedIntoAnEmptyLibraryShowsInPlace)
{
    writeLog("");
    HistoryTabView &v = view();
    // The empty state has to be up before the row is logged, or the list might be built with the
    // tab and the late path would go untested.
    ASSERT_TRUE(waitFor([&] { return v.currentListArea() == v.emptyState(); }));
    ASSERT_EQ(library().log().log({.title = QStringLiteral("Delta"),
                                   .url = QStringLiteral("https://example.com/d"),
                                   .videoId = QStringLiteral("idd"),
                                   .filename = QStringLiteral("delta.mp4")}),
              CSVLogger::LogOutcome::Appended);
    AppBus::shared().postDownloadComplete();
    ASSERT_TRUE(waitFor([&] { return v.model()->rowCount() == 1; }));
    expectListInPlace(v);
}

TEST_F(HistoryTabTest, AnEmptyLogShowsTheEmptyStateAndNoFailedSection)
{
    writeLog("");
    writeFailed(2);
    HistoryTabView &v = view();
    ASSERT_TRUE(waitFor([&] { return v.currentListArea() == static_cast<QWidget *>(v.emptyState()); }));
    // The failures are loaded all the same; it is only the section that stays hidden while the log
    // has no rows.
    EXPECT_EQ(tab().failedDownloads().size(), 2);
    EXPECT_FALSE(v.failedSection()->isVisibleTo(&v));
    EXPECT_TRUE(v.toolbar()->isVisible());
}

TEST_F(HistoryTabTest, DropsWhileTheFileIconIsDraggedAreRefused)
{
    writeThreeRows();
    const QString outside = writeFile(QStringLiteral("elsewhere/take.mov"), "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(outside)});

    // The flag belongs to the class, not to one icon, so the drop can be recognised as the tab's
    // own. The refused drop also clears it, which is why the same data is accepted further down.
    FilmIconDragView::setDragging(true);
    EXPECT_FALSE(tab().handleDrop(data));
    EXPECT_FALSE(FilmIconDragView::isDragging());
    drainSharedPool(); // a look at the dropped file would have answered by now
    EXPECT_FALSE(tab().externalFileItem());

    QSignalSpy adoption(&tab(), &HistoryTabPresenter::adoptionChanged);
    // The sheet the view would open is not wanted here.
    QObject::disconnect(&tab(), &HistoryTabPresenter::adoptionChanged, &view(), nullptr);
    // True says only that the drop was taken; the item is filled in later, hence the wait.
    EXPECT_TRUE(tab().handleDrop(data));
    ASSERT_TRUE(waitFor([&] { return tab().externalFileItem().has_value(); }));
    EXPECT_EQ(tab().externalFileItem()->path, outside);
}

TEST_F(HistoryTabTest, ReDownloadPostsOneBatch)
{
    writeThreeRows();
    // Gives bravo a file on disk, so that one entry is present and the other two are candidates
    // for another download.
    writeFile(QStringLiteral("Videos/Corvantis/bravo.mp4"), "x");
    m_library->reloadEntries();
    HistoryListModel &list = *view().model();
    // Bravo has the middle date, so it is entry 1 in the list. File lookups mean something only
    // once filesReady() holds.
    ASSERT_TRUE(waitFor([&] { return list.filesReady() && list.fileFor(list.entries().at(1).id).has_value(); }));
    for (const HistoryEntry &entry : list.entries()) {
        if (entry.title != QLatin1String("bravo"))
            list.setChecked(entry.id, true);
    }
    QSignalSpy batches(&AppBus::shared(), &AppBus::redownloadBatch);
    tab().prepareRedownload();
    ASSERT_EQ(batches.count(), 1);
    const auto info = batches.first().first().value<RedownloadBatchInfo>();
    ASSERT_EQ(info.items.size(), 2);
    // Charlie comes before Alpha: the batch follows the list, newest first, and not the order of
    // the log.
    EXPECT_EQ(info.items.at(0).url, QStringLiteral("https://example.com/c"));
    EXPECT_EQ(info.items.at(0).tag, QStringLiteral("red"));
    EXPECT_EQ(info.items.at(1).url, QStringLiteral("https://example.com/a"));
    // Bravo was never checked, so it counts neither as an item nor as skipped.
    EXPECT_EQ(info.skippedCount, 0);
}

TEST_F(HistoryTabTest, AFolderChangeRestartsTheWatcher)
{
    writeThreeRows();
    // Called for its effect: the watcher is expected to run once the tab is there.
    view();
    ASSERT_TRUE(waitFor([&] { return m_watcher->isWatching(); }));
    const QString next = homePath(QStringLiteral("other library"));
    QDir().mkpath(next);
    m_library->setFolder(next);
    // Compared as QDir and not as text, so that two spellings of one folder count as equal.
    ASSERT_TRUE(waitFor([&] { return QDir(m_watcher->watchedDir()) == QDir(next); }));
}

TEST_F(HistoryTabTest, FailedSection)
{
    writeThreeRows();
    writeFailed(1);
    HistoryTabView &v = view();
    // The reference is used to the end of the case, across reloads, so the section must stay the
    // same widget and change only its content.
    FailedSection &section = *v.failedSection();
    ASSERT_TRUE(waitFor([&] { return section.isVisible(); }));
    EXPECT_TRUE(section.disclosure()->text().endsWith(QStringLiteral("failed (1)")));
    // Built after the rest of the tab, it still comes between the toolbar and the list for Tab.
    const QList<qsizetype> places = tabPlaces(v, {v.toolbar()->labels(), section.disclosure(), v.header()->selectAll()});
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.first() >= 0);
    section.disclosure()->click();
    EXPECT_TRUE(section.button(QStringLiteral("https://example.com/x"), QStringLiteral("retry")));
    // An empty address asks for a button of the section itself. "clear all" is offered with two
    // failures but not with one.
    EXPECT_FALSE(section.button(QString(), QStringLiteral("clear all")));

    writeFailed(2);
    tab().reloadFailed();
    EXPECT_TRUE(section.disclosure()->text().endsWith(QStringLiteral("failed (2)")));
    EXPECT_TRUE(section.button(QString(), QStringLiteral("clear all")));
    // a network error has no help entry: its date stands alone
    EXPECT_FALSE(section.button(QStringLiteral("https://example.com/y"), QStringLiteral("more")));

    // Cuts the view off from the signal so that no help opens during the case; the spy still hears
    // it.
    QObject::disconnect(&tab(), &HistoryTabPresenter::helpRequested, &v, nullptr);
    QSignalSpy help(&tab(), &HistoryTabPresenter::helpRequested);
    section.button(QStringLiteral("https://example.com/x"), QStringLiteral("more"))->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.first().first().toString(), QStringLiteral("error-network-blocked"));

    QSignalSpy retried(&AppBus::shared(), &AppBus::retryFailedDownload);
    section.button(QStringLiteral("https://example.com/x"), QStringLiteral("retry"))->click();
    ASSERT_EQ(retried.count(), 1);
    EXPECT_EQ(retried.first().first().toString(), QStringLiteral("https://example.com/x"));
    // Retrying takes the record out of the file and out of the presenter's list, so of two
    // failures one is left in both.
    ASSERT_EQ(FailedDownloadStore::load().size(), 1);
    EXPECT_EQ(tab().failedDownloads().size(), 1);

    tab().clearAllFailed();
    // Clearing removes the file itself and does not leave an empty array behind.
    EXPECT_FALSE(QFile::exists(FailedDownloadStore::filePath()));
    EXPECT_FALSE(section.isVisibleTo(&v));
}

TEST_F(HistoryTabTest, ChoosingALabelChecksEveryEntryWithIt)
{
    writeThreeRows();
    HistoryTabView &v = view();
    HistoryListModel &list = *v.model();
    // Leaves only Alpha in view, so the case can show that choosing a label also checks entries
    // the search hides.
    v.toolbar()->search()->setText(QStringLiteral("Alpha"));
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 1; }));
    QComboBox *labels = v.toolbar()->labels();
    ASSERT_TRUE(labels->isVisible());
    // findText matches the whole text and its case by default, so this finds "red" and not bravo's
    // "Red".
    const int red = labels->findText(QStringLiteral("red"));
    ASSERT_GT(red, 1);
    // The second round proves that choosing the same label again keeps the entries checked and
    // does not toggle them off.
    for (int time = 0; time < 2; ++time) {
        labels->setCurrentIndex(red);
        // Qt sends activated only when a user chooses an item, not for setCurrentIndex, so the
        // case sends it by hand. The menu then falls back to its first item, ready for the next
        // choice.
        Q_EMIT labels->activated(red);
        EXPECT_EQ(labels->currentIndex(), 0);
        // Alpha and Charlie are checked; bravo is not, because labels differing only in case are
        // different labels.
        EXPECT_EQ(list.checkedIDs().size(), 2);
    }
    for (const HistoryEntry &entry : list.entries())
        EXPECT_EQ(list.checkedIDs().contains(entry.id), entry.projectTag == QLatin1String("red"));
}

TEST_F(HistoryTabTest, ABatchLabelDoesNotWaitForTheLogsLock)
{
    writeThreeRows();
    QDir().mkpath(QFileInfo(CSVLogger::masterLogPath()).absolutePath());
    // QFile::copy neither creates folders nor overwrites, so the folder is made above and the copy
    // must not exist yet.
    ASSERT_TRUE(QFile::copy(m_library->logPath(), CSVLogger::masterLogPath()));
    HistoryListModel &list = *view().model();
    for (const HistoryEntry &entry : list.entries())
        list.setChecked(entry.id, true);

    QSignalSpy written(&tab(), &HistoryTabPresenter::labelsWritten);
    {
        // Another thread holds the log's lock until the end of this block, however the block is
        // left: the thread never outlives the case.
        QSemaphore holding;
        // `holding` tells the case that the lock is taken, `release` tells the thread to give it
        // up. Both are declared before the thread, so they outlive it.
        QSemaphore release;
        const std::unique_ptr<QThread> holder(QThread::create([&] {
            const QMutexLocker guard(&m_library->log().lock());
            holding.release();
            release.acquire();
        }));
        // Declared after the thread object, so it runs first on leaving the block: the lock is
        // freed and the thread has ended before the QThread is deleted, which Qt does not allow
        // while it runs.
        const auto released = qScopeGuard([&] {
            release.release();
            holder->wait();
        });
        holder->start();
        // Without this wait the label could be applied before the lock was taken, and the case
        // would prove nothing.
        ASSERT_TRUE(waitFor([&] { return holding.available() > 0; }));
        // Must return while the lock is held. If it waited for the lock the case would hang, since
        // the release comes only at the end of this block.
        tab().applyBatchLabel(QStringLiteral("blue"));
        for (int row = 0; row < list.rowCount(); ++row)
            EXPECT_EQ(list.index(row).data(HistoryListModel::LabelRole).toString(), QStringLiteral("blue"));
        // The rows show the new label already, but neither log can have been written yet, so
        // nothing may be reported.
        EXPECT_EQ(written.count(), 0);
    }
    ASSERT_TRUE(waitFor([&] { return written.count() == 1; }));
    for (const QString &path : {m_library->logPath(), CSVLogger::masterLogPath()}) {
        const QByteArray log = readFile(path);
        // One "blue" for each of the three rows, in the library's log and in the master log alike.
        EXPECT_EQ(log.count("blue"), 3) << log.toStdString();
    }
}

TEST_F(HistoryTabTest, BannersAndClearingAnOrphan)
{
    writeThreeRows();
    writeStrayAndOrphans({QStringLiteral("gone1"), QStringLiteral("gone2")});

    HistoryTabView &v = view();
    WatcherBanner &watcherBanner = *v.watcherBanner();
    IntegrityBanner &integrity = *v.integrityBanner();
    ASSERT_TRUE(waitFor([&] { return watcherBanner.isVisible() && integrity.isVisible(); }));
    EXPECT_EQ(watcherBanner.message()->text(), QStringLiteral("1 new file in your library folder not yet logged"));
    // The two issues are the two orphans. The stray file has its own banner and is not counted,
    // nor are the three rows that have no file.
    EXPECT_EQ(integrity.title()->text(), QStringLiteral("library integrity: 2 issues"));
    EXPECT_EQ(integrity.orphansButton()->text(), QStringLiteral("2 orphaned metadata"));

    watcherBanner.dismissButton()->click();
    EXPECT_FALSE(watcherBanner.isVisible());

    integrity.openPopover();
    ASSERT_TRUE(integrity.popover());
    QPushButton *clear = integrity.popover()->button(QStringLiteral("gone1"), QStringLiteral("clear"));
    ASSERT_TRUE(clear);
    EXPECT_TRUE(integrity.popover()->button(QStringLiteral("gone1"), QStringLiteral("locate file")));
    clear->click();
    // Checked without a wait: the click itself must take the record out of the cache. The banners
    // follow later, when the watcher has looked again.
    EXPECT_FALSE(m_library->originalSources().cache().contains(QStringLiteral("gone1")));
    // the restart forgets the dismissed names: the stray file is back
    ASSERT_TRUE(waitFor([&] { return watcherBanner.isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return integrity.title()->text() == QStringLiteral("library integrity: 1 issue"); }));
    // The open popover keeps the room its remaining row needs, once its layout has followed.
    QStringList cut;
    // The layout catches up over several passes of the event loop, so the check is repeated; `cut`
    // keeps the last faults found for the failure message.
    EXPECT_TRUE(waitFor([&] {
        cut = layoutFaults(integrity.popover());
        return cut.isEmpty();
    })) << cut.join(u'\n').toStdString();
    integrity.popover()->hide();
    // The list's type is spelled out because the two banners have different classes and the
    // compiler could not deduce a common one.
    for (QWidget *banner : std::initializer_list<QWidget *>{&watcherBanner, &integrity}) {
        const auto *symbol = banner->findChild<QLabel *>(QStringLiteral("bannerSymbol"));
        EXPECT_TRUE(symbol && symbol->isVisible() && !symbol->pixmap().isNull()) << banner->objectName().toStdString();
    }
}

// Another program (another copy of this one) logs a file that lies in the folder already: the
// banner follows the log, not only the folder.
TEST_F(HistoryTabTest, ARowAppendedByAnotherProgramTakesItsFileOffTheBanner)
{
    writeThreeRows();
    writeStrayAndOrphans({});
    HistoryTabView &v = view();
    WatcherBanner &banner = *v.watcherBanner();
    ASSERT_TRUE(waitFor([&] { return banner.isVisible(); }));

    // Written past the library's own log object and with no AppBus notice, so the tab can learn of
    // it only by noticing that the file changed. The row names stray.mp4, which is what takes that
    // file off the banner.
    QFile log(m_library->logPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("2024-03-04 09:00,dee,Dee,Delta,https://example.com/d,20240101,idd,stray.mp4,,\n");
    log.close();
    EXPECT_TRUE(waitFor([&] { return !banner.isVisible(); }));
    EXPECT_TRUE(m_watcher->unloggedFiles().isEmpty());
}

// The banners are built only when the watcher first has something to say, after the tab is on
// screen: each must still appear, under the toolbar and above the list, the watcher's first, and
// take that place in the Tab order.
TEST_F(HistoryTabTest, LibraryBannersAppearInPlaceWhenTheWatcherFirstReports)
{
    writeThreeRows();
    writeStrayAndOrphans({QStringLiteral("gone1")});

    HistoryTabView &v = view();
    WatcherBanner *watcher = nullptr;
    IntegrityBanner *integrity = nullptr;
    // Looks the banners up afresh at each try, since they do not exist until they are built, and
    // tests the pointers before using them.
    ASSERT_TRUE(waitFor([&] {
        watcher = v.findChild<WatcherBanner *>();
        integrity = v.findChild<IntegrityBanner *>();
        return watcher && integrity && watcher->isVisible() && integrity->isVisible();
    }));
    v.layout()->activate();
    const int watcherTop = watcher->geometry().top();
    const int integrityTop = integrity->geometry().top();
    EXPECT_GT(watcherTop, v.toolbar()->geometry().bottom());
    EXPECT_LT(watcherTop, integrityTop);
    // The list area may sit inside another widget, so its top is mapped to the tab's coordinates
    // before it is compared with the banners'.
    EXPECT_LT(integrityTop, v.currentListArea()->mapTo(&v, QPoint(0, 0)).y());

    // The keyboard reaches them where they stand too: after the toolbar, before the list.
    const QList<qsizetype> places = tabPlaces(v, {v.toolbar()->labels(), watcher->adoptButton(),
                                                  integrity->orphansButton(), v.header()->selectAll()});
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.first() >= 0) << places.size();
}

TEST_F(HistoryTabTest, TheMenusAreRefilledOnlyWhenWhatTheyOfferChanges)
{
    writeThreeRows();
    HistoryTabView &v = view();
    HistoryListModel &list = *v.model();
    QComboBox *platforms = v.toolbar()->platforms();
    QComboBox *labels = v.toolbar()->labels();
    // Waits until the menus have had their first filling, so the spies made below do not count it.
    ASSERT_TRUE(waitFor([&] { return labels->findText(QStringLiteral("Red")) > 1; }));
    EXPECT_GT(platforms->count(), 1);
    // Each refill empties a menu first: a keystroke, a sort or a check must cause none.
    QSignalSpy platformsEmptied(platforms->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy labelsEmptied(labels->model(), &QAbstractItemModel::rowsRemoved);
    v.toolbar()->search()->setText(QStringLiteral("br"));
    // Only bravo contains "br", so the rows really change, to one and back to three, while the
    // menus must not.
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 1; }));
    list.clickHeader(HistoryFilter::SortColumn::Title);
    list.setChecked(list.entryAt(0).id, true);
    v.toolbar()->search()->clear();
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 3; }));
    EXPECT_EQ(platformsEmptied.count(), 0);
    EXPECT_EQ(labelsEmptied.count(), 0);

    // A label given to a row is offered at once.
    list.setLabel(list.entryAt(0).id, QStringLiteral("new label"));
    // No wait here: the label must be in the menu by the time setLabel() returns, past the first
    // two items, which are not labels from the log.
    EXPECT_GT(labels->findText(QStringLiteral("new label")), 1);
}
