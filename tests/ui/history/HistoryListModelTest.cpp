#include "../HandedServices.h"
#include "HeldStoreLoad.h"
#include "HeldWorkers.h"
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/media/LibraryScanMatch.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/ProcessRunner.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryBottomBar.h"
#include "ui/history/HistoryHeader.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowDelegate.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistoryRowRules.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryTabView.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using HistoryFilter::SortColumn;

namespace {

// Every file the list found, by entry id.
QHash<QUuid, QString> filesById(const HistoryListModel &model)
{
    QHash<QUuid, QString> files;
    for (qsizetype i = 0; i < model.entries().size(); ++i) {
        if (const auto file = model.foundFiles().at(i, model.entries()))
            files.insert(model.entries().id(i), *file);
    }
    return files;
}

class HistoryListModelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_library = std::make_unique<Library>(settings());
        QDir().mkpath(m_library->folder());
        writeFile(m_library->logPath(),
                  "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                  "2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
                  "2024-03-02 09:00,bob,Bob,bravo,https://example.com/b,20240101,idb,bravo.mp4,,\n"
                  "2024-03-03 09:00,cy,Cy,Charlie,https://example.com/c,20240101,idc,charlie.mp4,,\n");
        writeFile(m_library->folder() + QStringLiteral("/bravo.mp4"), "x");
        m_library->reloadEntries();
        ASSERT_TRUE(waitFor([this] { return m_library->entriesReady(); }));
        // As at start-up, the source store is in before a list opens.
        m_library->originalSources().whenLoaded().waitForFinished();
    }

    void TearDown() override
    {
        m_library.reset();
        TempHomeTest::TearDown();
    }

    // A download finished while the list is open: its row is appended to the log.
    CSVLogger::LogOutcome logDelta()
    {
        return library().log().log({.handle = QStringLiteral("dee"),
                                    .displayName = QStringLiteral("Dee"),
                                    .title = QStringLiteral("Delta"),
                                    .url = QStringLiteral("https://example.com/d"),
                                    .uploadDate = QStringLiteral("20240101"),
                                    .videoId = QStringLiteral("idd"),
                                    .filename = QStringLiteral("delta.mp4")});
    }

    static QStringList shownTitles(const HistoryListModel &model)
    {
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles.append(model.index(row).data(HistoryListModel::TitleRole).toString());
        return titles;
    }

};

} // namespace

TEST_F(HistoryListModelTest, ShowsSortsAndResolvesFiles)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    EXPECT_TRUE(model.index(1).data(HistoryListModel::FilePathRole).toString().endsWith(QStringLiteral("bravo.mp4")));
    EXPECT_TRUE(model.index(0).data(HistoryListModel::FileMissingRole).toBool());
    EXPECT_EQ(model.index(0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("file not found in library. check Settings > library stats > library audit"));

    // Header clicks: the same column flips, a new one starts ascending, "Date" starts newest first.
    struct Click
    {
        SortColumn column;
        SortColumn expectedColumn;
        bool expectedAscending;
        QStringList expectedTitles;
    };
    const Click clicks[] = {
        {SortColumn::Date, SortColumn::Date, true, {QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("Charlie")}},
        {SortColumn::Date, SortColumn::Date, false, {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}},
        {SortColumn::Title, SortColumn::Title, true, {QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("Charlie")}},
        {SortColumn::Title, SortColumn::Title, false, {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}},
        {SortColumn::Date, SortColumn::Date, false, {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}},
    };
    for (const Click &click : clicks) {
        model.clickHeader(click.column);
        EXPECT_EQ(model.sortColumn(), click.expectedColumn);
        EXPECT_EQ(model.sortAscending(), click.expectedAscending);
        EXPECT_EQ(shownTitles(model), click.expectedTitles);
    }
}

TEST_F(HistoryListModelTest, SelectAllTouchesOnlyShownRows)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    const QUuid alpha = model.index(2).data(HistoryListModel::EntryIdRole).toUuid();
    model.setChecked(alpha, true);

    model.setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.allShownChecked());
    model.setAllShownChecked(true);
    EXPECT_EQ(model.checkedIDs().size(), 1);

    model.setSearchText(QStringLiteral("arl"));
    EXPECT_EQ(shownTitles(model), QStringList{QStringLiteral("Charlie")});
    model.setAllShownChecked(true);
    EXPECT_TRUE(model.allShownChecked());
    EXPECT_EQ(model.selectionSummary(), QStringLiteral("2 selected"));
    model.setAllShownChecked(false);
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{alpha}); // the hidden check stays
    EXPECT_EQ(model.checkedEntries().size(), 1);

    // One shown row unchecked: select-all shows off, and turning it on checks the rest.
    model.setSearchText(QString());
    model.setAllShownChecked(true);
    model.setChecked(alpha, false);
    EXPECT_FALSE(model.allShownChecked());
    model.setAllShownChecked(true);
    EXPECT_EQ(model.checkedIDs().size(), 3);
    EXPECT_EQ(model.selectionSummary(), QStringLiteral("3 selected"));
}

TEST_F(HistoryListModelTest, TypingOnAndTakingLettersBackShowsWhatEachTextMatches)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    // Each text against the rows its neighbours left: a longer one searches within the last
    // answer, a shorter one is answered again.
    const std::pair<const char *, QStringList> steps[] = {
        {"a", {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}}, {"al", {QStringLiteral("Alpha")}},    {"alz", {}},
        {"al", {QStringLiteral("Alpha")}},                    {"a", {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}},
        {"ar", {QStringLiteral("Charlie")}},                  {"AR", {QStringLiteral("Charlie")}}, {"r", {QStringLiteral("Charlie"), QStringLiteral("bravo")}},
        {"", {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}},  {"bo", {QStringLiteral("bravo")}},   {"b", {QStringLiteral("bravo")}},
    };
    for (const auto &[text, expected] : steps) {
        model.setSearchText(QString::fromUtf8(text));
        EXPECT_EQ(shownTitles(model), expected) << text;
    }
}

TEST_F(HistoryListModelTest, ALongListIsShownInOrderOnceTheWorkerSortedIt)
{
    // Sorting this many rows on the GUI thread would hold it: they show when the worker's date
    // order or its whole index arrives, whichever comes first, in date order from the first.
    QList<HistoryEntry> entries;
    for (int n = 0; n < 2500; ++n) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = QStringLiteral("2024-03-01 %1:%2").arg(n % 24, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
        entry.title = QStringLiteral("clip %1").arg(n);
        entries.append(entry);
    }
    HistoryListModel model(*m_library, entries);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A search typed meanwhile is answered by the index only.
    HistoryListModel searched(*m_library, entries);
    searched.setSearchText(QStringLiteral("clip 7"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.arranging());
    const auto newestFirst = [&model] {
        for (int row = 1; row < model.rowCount(); ++row)
            ASSERT_GE(model.entryAt(row - 1).date, model.entryAt(row).date) << row;
    };
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() > 0; }));
    ASSERT_EQ(model.rowCount(), 2500);
    newestFirst();
    // A search typed now shows only rows that hold it, never the rows by date: until the index
    // answers, none.
    const auto allHold = [&model](const QString &text) {
        for (int row = 0; row < model.rowCount(); ++row)
            ASSERT_TRUE(model.entryAt(row).title.contains(text)) << row;
    };
    model.setSearchText(QStringLiteral("clip 7"));
    allHold(QStringLiteral("clip 7"));
    model.setSearchText(QString());
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    EXPECT_FALSE(model.arranging());
    ASSERT_EQ(model.rowCount(), 2500);
    newestFirst();

    ASSERT_TRUE(waitFor([&searched] { return searched.rowCount() > 0; }));
    EXPECT_EQ(searched.rowCount(), 111); // "clip 7", "clip 70" to "clip 79", "clip 700" to "clip 799"
    for (int row = 0; row < searched.rowCount(); ++row)
        EXPECT_TRUE(searched.entryAt(row).title.startsWith(QLatin1String("clip 7"))) << row;
    ASSERT_TRUE(waitFor([&searched] { return searched.filesReady(); }));
}

TEST_F(HistoryListModelTest, ALongListIsAnsweredByAWorkerWhileItsLastAnswerStaysShown)
{
    // Past twenty thousand entries a worker answers each search, filter and sort; the rows shown
    // meanwhile stay those of the last answer, and a later change replaces an answer on its way.
    constexpr int count = 20500;
    QList<HistoryEntry> entries;
    for (int n = 0; n < count; ++n) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = QStringLiteral("2024-03-01 %1:%2").arg(n % 24, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
        entry.title = QStringLiteral("clip %1").arg(n);
        entry.url = n % 2 ? QStringLiteral("https://vimeo.com/%1").arg(n) : QStringLiteral("https://www.youtube.com/watch?v=%1").arg(n);
        entries.append(entry);
    }
    HistoryListModel model(*m_library, entries);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A search typed before the index arrives: until the worker's answer to it, nothing is shown
    // and the list says it is still arranging (its empty state would say nothing matches).
    HistoryListModel searched(*m_library, entries);
    searched.setSearchText(QStringLiteral("clip 2049"));
    bool arrangingWhileAnswered = false;
    QObject::connect(&searched, &HistoryListModel::filesResolved, &searched, [&searched, &arrangingWhileAnswered] {
        arrangingWhileAnswered = searched.answering() && searched.rowCount() == 0 && searched.arranging();
    });
    ASSERT_TRUE(waitFor([&searched] { return searched.filesReady() && !searched.answering(); }));
    EXPECT_TRUE(arrangingWhileAnswered);
    EXPECT_FALSE(searched.arranging());
    EXPECT_EQ(searched.rowCount(), 11); // "clip 2049", "clip 20490" to "clip 20499"

    ASSERT_TRUE(waitFor([&model] { return model.filesReady() && !model.answering(); }));
    ASSERT_EQ(model.rowCount(), count);
    const QUuid checked = model.idAt(5);
    model.setChecked(checked, true);

    // Whenever the rows change they are one query's whole answer: every entry, or every entry
    // that holds "clip 7" (1,111), or "clip 77" (111). A pass that finishes before the next change
    // may show; one that a change replaced never does.
    bool mixed = false;
    const auto oneQuerysRows = [&model, &mixed] {
        const int shown = model.rowCount();
        if (shown == count)
            return;
        if (shown != 1111 && shown != 111) {
            mixed = true;
            return;
        }
        const QString held = shown == 1111 ? QStringLiteral("clip 7") : QStringLiteral("clip 77");
        for (int row = 0; row < shown; ++row)
            mixed = mixed || !model.entryAt(row).title.contains(held);
    };
    const QMetaObject::Connection watches[] = {
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, oneQuerysRows),
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, oneQuerysRows),
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, oneQuerysRows),
    };
    const auto answered = [&model] { return waitFor([&model] { return !model.answering(); }); };
    model.setSearchText(QStringLiteral("clip 7"));
    // Until the worker answers, the last answer stays shown.
    if (model.answering())
        EXPECT_EQ(model.rowCount(), count);
    model.setSearchText(QStringLiteral("clip 77"));
    ASSERT_TRUE(answered());
    EXPECT_FALSE(mixed);
    // "clip 77", "clip 770" to "clip 779", "clip 7700" to "clip 7799"
    EXPECT_EQ(model.rowCount(), 111);
    oneQuerysRows();
    EXPECT_FALSE(mixed);
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{checked});
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);

    // A header click and a platform filter are answered the same way, each over the last.
    QSignalSpy answers(&model, &HistoryListModel::answered);
    model.clickHeader(SortColumn::Title);
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers.count(), 1);
    ASSERT_EQ(model.rowCount(), 111);
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("clip 77"));
    EXPECT_EQ(model.entryAt(1).title, QStringLiteral("clip 770"));
    model.setPlatformFilter(HistoryFilter::displayPlatform(entries.at(1)));
    ASSERT_TRUE(answered());
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_TRUE(model.entryAt(row).url.startsWith(QLatin1String("https://vimeo.com/"))) << row;
    EXPECT_EQ(model.rowCount(), 56);
    // Cleared, the list shows every entry again, and the check is still there.
    model.setPlatformFilter(QString());
    model.setSearchText(QString());
    ASSERT_TRUE(answered());
    EXPECT_EQ(model.rowCount(), count);
    EXPECT_EQ(model.selectionSummary(), QStringLiteral("1 selected"));
}

namespace {

// `count` entries a minute apart, titled "t" and their place in that order, `digits` wide.
QList<HistoryEntry> minuteByMinute(int count, int digits)
{
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0));
    QList<HistoryEntry> entries;
    for (int n = 0; n < count; ++n) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = first.addSecs(qint64(n) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        entry.title = QStringLiteral("t%1").arg(n, digits, 10, QLatin1Char('0'));
        entries.append(entry);
    }
    return entries;
}

} // namespace

// Past a couple of thousand entries, a column sorted for the first time is sorted by a worker: the
// titles in collation order took more than a frame of the click's turn at ten thousand. Once made,
// the order answers the next click within it.
TEST_F(HistoryListModelTest, AFirstSortByAColumnOfAMidSizedListIsAWorkersAndLaterOnesAreNot)
{
    constexpr int count = 3000;
    HistoryListModel model(*m_library, minuteByMinute(count, 4));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady() && !model.answering(); }));
    ASSERT_EQ(model.rowCount(), count);
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t2999")); // newest first

    {
        // The pass waits for a worker: one that ended before the list began to wait for it
        // (a loaded machine) answers at once, which would not tell whose answer it was.
        HeldWorkers held;
        model.clickHeader(SortColumn::Title);
        EXPECT_TRUE(model.answering());
        EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t2999")); // the last answer stays meanwhile
    }
    ASSERT_TRUE(waitFor([&model] { return !model.answering(); }));
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t0000"));

    model.clickHeader(SortColumn::Title);
    EXPECT_FALSE(model.answering());
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t2999"));
    EXPECT_EQ(model.entryAt(count - 1).title, QStringLiteral("t0000"));
}

// A long list shows its rows by date before its index is made; once the index is in, those rows
// are its answer, and no worker answers them again. (Made before the rows by date show, the index
// answers the list itself: a worker's pass, as ever.)
TEST_F(HistoryListModelTest, ALongListShownByDateIsAnsweredWhenItsIndexArrives)
{
    constexpr int count = 20500;
    // The list is prepared only once the sources are in: held until its rows show by date.
    OriginalSourceStore &store = m_library->originalSources();
    HeldStoreLoad held;
    held.hold(store);
    store.loadInBackground();
    held.waitUntilRead();
    HistoryListModel model(*m_library, minuteByMinute(count, 5));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::optional<bool> answeringWhenPrepared;
    QObject::connect(&model, &HistoryListModel::filesResolved, &model,
            [&model, &answeringWhenPrepared] { answeringWhenPrepared = model.answering(); });
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == count; }));
    EXPECT_FALSE(answeringWhenPrepared.has_value());
    held.release();
    ASSERT_TRUE(waitFor([&answeringWhenPrepared] { return answeringWhenPrepared.has_value(); }));
    EXPECT_FALSE(*answeringWhenPrepared);
    ASSERT_EQ(model.rowCount(), count);
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t20499")); // newest first
    EXPECT_EQ(model.entryAt(count - 1).title, QStringLiteral("t00000"));

    // What follows is the index's to answer.
    model.clickHeader(SortColumn::Title);
    ASSERT_TRUE(waitFor([&model] { return !model.answering(); }));
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t00000"));
    EXPECT_EQ(model.entryAt(count - 1).title, QStringLiteral("t20499"));
}

// A long list's rows wait for their date order alone: it is asked of the workers before the list's
// preparation, which would otherwise take the only free worker first (its parts too), and the rows
// would show only once the whole preparation was made.
TEST_F(HistoryListModelTest, ALongListsDateOrderGoesToTheWorkersBeforeItsPreparation)
{
    constexpr int count = 20500;
    HeldWorkers held;
    HistoryListModel model(*m_library, minuteByMinute(count, 5));
    std::optional<bool> answeringWhenPrepared;
    std::optional<int> rowsWhenPrepared;
    QObject::connect(&model, &HistoryListModel::filesResolved, &model, [&] {
        answeringWhenPrepared = model.answering();
        rowsWhenPrepared = model.rowCount();
    });
    held.releaseOne();
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == count; }));
    EXPECT_FALSE(rowsWhenPrepared.has_value());
    EXPECT_EQ(model.entryAt(0).title, QStringLiteral("t20499"));
    // The preparation follows on the same worker; its index takes the rows shown by date as its answer.
    ASSERT_TRUE(waitFor([&answeringWhenPrepared] { return answeringWhenPrepared.has_value(); }));
    EXPECT_FALSE(*answeringWhenPrepared);
}

// A list that opens with its window holds its work on workers until the window's first picture:
// the workers slowed that picture. Its rows wait for it, and a list never shown gets them at the
// latest after a while.
TEST_F(HistoryListModelTest, AListOpenedWithItsWindowStartsItsWorkersOnceReleased)
{
    constexpr int count = 20500;
    HistoryListModel now(*m_library, minuteByMinute(count, 5));
    HistoryListModel held(*m_library, minuteByMinute(count, 5), HistoryListModel::WorkStart::WhenReleased);
    HistoryListModel neverReleased(*m_library, minuteByMinute(count, 5), HistoryListModel::WorkStart::WhenReleased);
    QAbstractItemModelTester tester(&held, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&now] { return now.filesReady(); }));
    EXPECT_EQ(held.rowCount(), 0);
    EXPECT_FALSE(held.filesReady());

    held.releaseWork();
    ASSERT_TRUE(waitFor([&held] { return held.filesReady() && held.rowCount() == count; }));
    EXPECT_EQ(held.entryAt(0).title, QStringLiteral("t20499"));
    EXPECT_FALSE(held.workHeld());

    ASSERT_TRUE(waitFor([&neverReleased] { return neverReleased.filesReady(); }));
    EXPECT_EQ(neverReleased.rowCount(), count);
}

// The history tab releases its list's work, and begins its own (the log read again, the library
// watched), once it is painted.
TEST_F(HistoryListModelTest, TheHistoryTabReleasesItsListsWorkOncePainted)
{
    LibraryWatcher watcher(*m_library);
    HistoryTabView view(new HistoryTabPresenter(HandedServices::over(*m_library, watcher),
                                                new HistoryListModel(*m_library, std::nullopt,
                                                                     HistoryListModel::WorkStart::WhenReleased)));
    ASSERT_TRUE(view.model()->workHeld());
    view.resize(750, 400);
    view.show();
    EXPECT_TRUE(watcher.watchedDir().isEmpty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.repaint();
    // On the turn after the picture, not when the list's time is up.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.model()->workHeld());
    EXPECT_EQ(watcher.watchedDir(), m_library->folder());
    ASSERT_TRUE(waitFor([&view] { return view.model()->filesReady(); }));
    EXPECT_EQ(view.rows()->model()->rowCount(), 3);
}

// The library folder is listed as the list opens, beside the library's first read, and that
// listing serves while the log stands as it stood when the listing began: a row logged since may
// name a file that came after it. It counts as made when it began, for the scans that come later.
TEST_F(HistoryListModelTest, AListingMadeAsTheListOpensServesTheLogItBeganBeside)
{
    const QString folder = m_library->folder();
    for (const bool rowLogged : {false, true}) {
        SCOPED_TRACE(rowLogged);
        Library opening(settings()); // its first read still to come
        HeldStoreLoad held;          // and the list's preparation with it
        held.hold(opening.originalSources());
        opening.originalSources().loadInBackground();
        held.waitUntilRead();
        HistoryListModel model(opening);
        const auto afterOpening = std::chrono::steady_clock::now();
        ASSERT_TRUE(model.openingListingForTesting().isValid());
        model.openingListingForTesting().waitForFinished();

        // A file in place after the listing: a logged row's, or one logged with a row of its own.
        const QString added = rowLogged ? QStringLiteral("delta.mp4") : QStringLiteral("alpha.mp4");
        writeFile(QDir(folder).filePath(added), "x");
        if (rowLogged) {
            QFile log(opening.logPath());
            ASSERT_TRUE(log.open(QIODevice::Append));
            log.write("2024-03-04 09:00,dee,Dee,Delta,https://example.com/d,20240101,idd,delta.mp4,,\n");
        }
        const qsizetype rows = rowLogged ? 4 : 3;
        ASSERT_TRUE(waitFor([&opening] { return opening.entriesReady(); }));
        if (opening.entries().size() != rows)
            opening.reloadEntries(); // read before the row came
        ASSERT_TRUE(waitFor([&opening, rows] { return opening.entriesReady() && opening.entries().size() == rows; }));
        held.release();
        ASSERT_TRUE(waitFor([&model, rows] { return model.filesReady() && model.entries().size() == rows; }));
        const QHash<QString, QString> byTitle = [&model] {
            QHash<QString, QString> files;
            for (int row = 0; row < model.rowCount(); ++row)
                files.insert(model.index(row).data(HistoryListModel::TitleRole).toString(),
                             model.index(row).data(HistoryListModel::FilePathRole).toString());
            return files;
        }();
        EXPECT_EQ(byTitle.value(QStringLiteral("bravo")), QDir(folder).filePath(QStringLiteral("bravo.mp4")));
        if (rowLogged) {
            EXPECT_EQ(byTitle.value(QStringLiteral("Delta")), QDir(folder).filePath(added));
        } else {
            // The listing served: what came after it is for a scan that began after it to tell.
            EXPECT_TRUE(byTitle.value(QStringLiteral("Alpha")).isEmpty());
            QSignalSpy resolved(&model, &HistoryListModel::filesResolved);
            model.refreshFilesUnlessListedSince(afterOpening);
            ASSERT_TRUE(waitFor([&resolved] { return resolved.count() > 0; }));
            EXPECT_EQ(model.index(2).data(HistoryListModel::FilePathRole).toString(), QDir(folder).filePath(added));
        }
        QFile::remove(QDir(folder).filePath(added));
    }
}

// The checks and the files found follow their rows: the folder is listed again for the new row,
// but until then the older rows show what was found for them.
TEST_F(HistoryListModelTest, AnAppendedRowArrivesAsOneInsertAndChecksStay)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    const QUuid bravo = model.index(1).data(HistoryListModel::EntryIdRole).toUuid();
    model.setChecked(bravo, true);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    ASSERT_EQ(logDelta(), CSVLogger::LogOutcome::Appended);
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 4; }));
    const QString bravoFile = QDir(m_library->folder()).filePath(QStringLiteral("bravo.mp4"));
    EXPECT_EQ(model.index(2).data(HistoryListModel::FilePathRole).toString(), bravoFile);
    EXPECT_EQ(model.fileFor(bravo), bravoFile);
    for (const int row : {0, 1, 3})
        EXPECT_TRUE(model.index(row).data(HistoryListModel::FilePathRole).toString().isEmpty()) << row;
    // The full read that follows the append is the last chance for a reset.
    ASSERT_TRUE(waitFor([this] { return m_library->entriesSettledForTesting(); }));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_GE(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(model.index(0).data(HistoryListModel::TitleRole).toString(), QStringLiteral("Delta"));
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{bravo});
    EXPECT_EQ(model.index(2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Select-all keeps its checks by row, not as a set of ids: what it checked holds through an
// uncheck, a search and the log's growth, and a row that arrives after it comes unchecked.
TEST_F(HistoryListModelTest, SelectAllHoldsThroughASearchAndLeavesANewRowUnchecked)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const HistoryBottomBar bar(&model, m_library->settings());
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    const QUuid bravo = model.idAt(1);
    QSignalSpy rowNotices(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy checkNotices(&model, &HistoryListModel::checksChanged);
    model.setAllShownChecked(true);
    // One notice for the batch; the rows are repainted, not told of one by one.
    EXPECT_EQ(rowNotices.count(), 0);
    EXPECT_EQ(checkNotices.count(), 1);
    model.setChecked(bravo, false);
    EXPECT_FALSE(model.isChecked(bravo));
    EXPECT_EQ(model.index(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(bar.actions()->text(), QStringLiteral("actions (2)..."));
    EXPECT_EQ(model.selectionSummary(), QStringLiteral("2 selected"));

    struct Search
    {
        QString text;
        QStringList titles;
        bool allShownChecked;
    };
    const Search searches[] = {
        {QStringLiteral("bravo"), {QStringLiteral("bravo")}, false},
        {QStringLiteral("arl"), {QStringLiteral("Charlie")}, true},
        {QString(), {QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}, false},
    };
    for (const Search &search : searches) {
        model.setSearchText(search.text);
        ASSERT_EQ(shownTitles(model), search.titles) << search.text.toStdString();
        EXPECT_EQ(model.allShownChecked(), search.allShownChecked) << search.text.toStdString();
        EXPECT_EQ(model.checkedCount(), 2) << search.text.toStdString();
    }
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row).data(Qt::CheckStateRole).toInt(), row == 1 ? Qt::Unchecked : Qt::Checked) << row;

    model.setAllShownChecked(true);
    ASSERT_EQ(logDelta(), CSVLogger::LogOutcome::Appended);
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 4; }));
    ASSERT_TRUE(waitFor([this] { return m_library->entriesSettledForTesting(); }));
    EXPECT_EQ(shownTitles(model).first(), QStringLiteral("Delta"));
    EXPECT_EQ(model.index(0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.allShownChecked());
    EXPECT_EQ(model.checkedCount(), 3);
    EXPECT_EQ(model.selectionSummary(), QStringLiteral("3 selected"));
    EXPECT_EQ(bar.actions()->text(), QStringLiteral("actions (3)..."));
    QStringList checkedTitles;
    for (const HistoryEntry &entry : model.checkedEntries())
        checkedTitles.append(entry.title);
    EXPECT_EQ(checkedTitles, (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
    EXPECT_EQ(model.labelChecked(QStringLiteral("reel")).size(), 3);
    EXPECT_TRUE(model.index(0).data(HistoryListModel::LabelRole).toString().isEmpty());

    model.setAllShownChecked(false);
    EXPECT_EQ(model.checkedCount(), 0);
    EXPECT_FALSE(bar.summary()->isVisibleTo(&bar));
}

TEST_F(HistoryListModelTest, ALabelSetHereShowsEverywhereAtOnceWithoutCopyingTheSharedLog)
{
    HistoryListModel model(*m_library);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    ASSERT_EQ(shownTitles(model), (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
    const QUuid bravo = model.entryAt(1).id;
    // Writing the label into the list it shares with the library would copy every entry.
    const EntryStore shared = model.entries();
    ASSERT_TRUE(shared.sharesRowsWith(m_library->entries()));

    model.setLabel(bravo, QStringLiteral("reel"));
    EXPECT_TRUE(model.entries().sharesRowsWith(shared));
    EXPECT_EQ(model.index(1).data(HistoryListModel::LabelRole).toString(), QStringLiteral("reel"));
    EXPECT_EQ(model.entryAt(1).projectTag, QStringLiteral("reel"));
    EXPECT_TRUE(model.allLabels().contains(QStringLiteral("reel")));
    model.checkEntriesWithLabel(QStringLiteral("reel"));
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{bravo});
    ASSERT_EQ(model.checkedEntries().size(), 1);
    EXPECT_EQ(model.checkedEntries().first().projectTag, QStringLiteral("reel"));
    // A second edit of the same row replaces the first; the others keep theirs.
    model.setLabel(bravo, QStringLiteral("final"));
    EXPECT_EQ(model.entryAt(1).projectTag, QStringLiteral("final"));
    EXPECT_TRUE(model.entryAt(0).projectTag.isEmpty());

    // The search index made after the edit finds the row by its new label.
    QSignalSpy indexed(&model, &HistoryListModel::filesResolved);
    model.refreshFiles();
    ASSERT_TRUE(waitFor([&indexed] { return indexed.count() == 1; }));
    model.setSearchText(QStringLiteral("final"));
    EXPECT_EQ(shownTitles(model), QStringList{QStringLiteral("bravo")});
}

TEST_F(HistoryListModelTest, ABatchLabelReachesEveryCheckedEntryItHoldsShownOrNot)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    ASSERT_EQ(shownTitles(model), (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
    const QUuid charlie = model.entryAt(0).id;
    const QUuid alpha = model.entryAt(2).id;
    const EntryStore shared = model.entries();
    // Alpha is hidden by the search; an id the list does not hold is passed over.
    model.setSearchText(QStringLiteral("ar"));
    ASSERT_EQ(shownTitles(model), QStringList{QStringLiteral("Charlie")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const QList<HistoryEntry> labelled = model.setLabels({alpha, charlie, QUuid::createUuid()}, QStringLiteral("reel"));
    ASSERT_EQ(labelled.size(), 2);
    for (const HistoryEntry &entry : labelled)
        EXPECT_EQ(entry.projectTag, QStringLiteral("reel")) << entry.title.toStdString();
    EXPECT_TRUE(model.entries().sharesRowsWith(shared));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(0).data(HistoryListModel::LabelRole).toString(), QStringLiteral("reel"));
    EXPECT_TRUE(model.allLabels().contains(QStringLiteral("reel")));

    model.setSearchText(QString());
    EXPECT_EQ(model.entryAt(2).projectTag, QStringLiteral("reel"));
    EXPECT_TRUE(model.entryAt(1).projectTag.isEmpty());
}

TEST_F(HistoryListModelTest, ChecksByLabelAndClearingReachHiddenEntriesWithOneNotice)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    const QUuid charlie = model.entryAt(0).id;
    const QUuid alpha = model.entryAt(2).id;
    model.setLabels({alpha, charlie}, QStringLiteral("reel"));
    model.setSearchText(QStringLiteral("ar"));
    ASSERT_EQ(shownTitles(model), QStringList{QStringLiteral("Charlie")});
    QSignalSpy notices(&model, &HistoryListModel::checksChanged);

    model.checkEntriesWithLabel(QStringLiteral("reel"));
    EXPECT_EQ(model.checkedIDs(), (QSet<QUuid>{alpha, charlie}));
    EXPECT_EQ(model.index(0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    model.clearChecks();
    EXPECT_TRUE(model.checkedIDs().isEmpty());
    EXPECT_EQ(model.index(0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(notices.count(), 2);
}

namespace {

QSemaphore g_wholeReadMay;

void holdWholeRead()
{
    g_wholeReadMay.acquire();
}

// Until the guard goes, the newest `newestBytes` of the log are read first and every whole read
// waits for g_wholeReadMay; a case before may have left it open.
[[nodiscard]] auto holdingWholeReads(qint64 newestBytes)
{
    g_wholeReadMay.tryAcquire(g_wholeReadMay.available());
    HistoryEntries::setNewestFirstForTesting(1, newestBytes);
    HistoryEntries::setReadObserverForTesting(&holdWholeRead);
    return qScopeGuard([] {
        g_wholeReadMay.release(1000);
        HistoryEntries::setReadObserverForTesting(nullptr);
        HistoryEntries::setNewestFirstForTesting(0, 0);
    });
}

// Two rows whose file names are long enough for the read ahead to show them.
const QByteArray newestTwo = "2024-02-01 09:01,new,New,newest one,https://example.com/n1,NA,n1,newest one of them.mp4,,\n"
                             "2024-02-01 09:02,new,New,newest two,https://example.com/n2,NA,n2,newest two of them.mp4,,\n";

// A log of `fillers` older rows, then newestTwo.
QByteArray fillersThenTheNewestTwo(int fillers)
{
    QByteArray log = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    for (int i = 0; i < fillers; ++i)
        log += "2024-01-02 09:00,old,Old,Filler " + QByteArray::number(i) + ",https://example.com/f" + QByteArray::number(i)
            + ",NA,f" + QByteArray::number(i) + ",filler number " + QByteArray::number(i) + ".mp4,,\n";
    return log + newestTwo;
}

} // namespace

// A long log's newest rows show while the rest is read: never a row the whole list folds away,
// and what was checked or typed meanwhile holds for the whole list when it arrives in one change.
TEST_F(HistoryListModelTest, TheNewestRowsShowFirstAndTheWholeListKeepsTheirChecksAndSearch)
{
    QByteArray older = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                       "2024-01-01 09:00,old,Old,Twice,https://example.com/t1,NA,t1,twice over.mp4,,\n"
                       "2024-01-01 09:01,old,Old,newest looking old clip,https://example.com/o,NA,o1,old clip.mp4,,\n";
    for (int i = 0; i < 50; ++i)
        older += "2024-01-02 09:00,old,Old,Filler " + QByteArray::number(i) + ",https://example.com/f" + QByteArray::number(i)
            + ",NA,f" + QByteArray::number(i) + ",filler number " + QByteArray::number(i) + ".mp4,,\n";
    const QByteArray newer = "2024-02-01 09:00,new,New,Twice again,https://example.com/t2,NA,t2,twice over.mp4,,\n"
                             "2024-02-01 09:01,new,New,newest one,https://example.com/n1,NA,n1,newest one of them.mp4,,\n"
                             "2024-02-01 09:02,new,New,newest two,https://example.com/n2,NA,n2,newest two of them.mp4,,\n"
                             "2024-02-01 09:03,new,New,Last,https://example.com/n3,NA,n3,the last one of them.mp4,,\n";
    writeFile(m_library->logPath(), older + newer);
    const auto restore = holdingWholeReads(newer.size());
    // A library not read yet, as at start-up.
    m_library = std::make_unique<Library>(m_library->settings());
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy partialChanged(&model, &HistoryListModel::partialChanged);
    const HistoryBottomBar bar(&model, m_library->settings());
    ASSERT_TRUE(waitFor([&model] { return model.partial() && model.rowCount() > 0; }));
    EXPECT_FALSE(m_library->entriesReady());
    // The bar counts the log only once it is read whole.
    EXPECT_EQ(bar.count()->text(), QStringLiteral("loading history..."));
    EXPECT_FALSE(model.arranging());
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("Last"), QStringLiteral("newest two"), QStringLiteral("newest one")}));
    // None of its files is looked for yet, so none shows as missing.
    EXPECT_FALSE(model.index(0).data(HistoryListModel::FileMissingRole).toBool());
    const QUuid checked = model.idAt(1);
    model.setChecked(checked, true);
    // Searched among the newest rows alone, once their index is made.
    model.setSearchText(QStringLiteral("newest"));
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 2; }));
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("newest two"), QStringLiteral("newest one")}));
    EXPECT_TRUE(model.partial());

    g_wholeReadMay.release(1000);
    ASSERT_TRUE(waitFor([&model] { return !model.partial() && model.filesReady() && !model.answering(); }));
    EXPECT_EQ(partialChanged.count(), 2);
    EXPECT_EQ(bar.count()->text(), QStringLiteral("55 downloads logged"));
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("newest two"), QStringLiteral("newest one"),
                                               QStringLiteral("newest looking old clip")}));
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{checked});
    EXPECT_EQ(model.idAt(0), checked);
    EXPECT_EQ(model.index(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    model.setSearchText(QString());
    EXPECT_EQ(model.rowCount(), 55);
    EXPECT_FALSE(shownTitles(model).contains(QStringLiteral("Twice again")));
}

// A row downloaded while a long log's first whole read runs joins the newest rows shown, instead of
// standing alone for the whole history until the read ends; the checks made meanwhile stay.
TEST_F(HistoryListModelTest, ARowAppendedBeforeTheWholeReadJoinsTheNewestRows)
{
    writeFile(m_library->logPath(), fillersThenTheNewestTwo(20));
    const auto restore = holdingWholeReads(newestTwo.size());
    m_library = std::make_unique<Library>(m_library->settings());
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const HistoryBottomBar bar(&model, m_library->settings());
    ASSERT_TRUE(waitFor([&model] { return model.partial() && model.rowCount() == 2; }));
    const QUuid checked = model.idAt(1);
    model.setChecked(checked, true);

    const LogRow fresh{.handle = QStringLiteral("@u"),
                       .displayName = QStringLiteral("U"),
                       .title = QStringLiteral("Fresh"),
                       .url = QStringLiteral("https://example.com/fresh"),
                       .uploadDate = QStringLiteral("20240101"),
                       .videoId = QStringLiteral("fresh1"),
                       .filename = QStringLiteral("fresh download of today.mp4")};
    ASSERT_EQ(m_library->log().log(fresh), CSVLogger::LogOutcome::Appended);
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 3; }));
    EXPECT_TRUE(model.partial());
    EXPECT_EQ(bar.count()->text(), QStringLiteral("loading history..."));
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("Fresh"), QStringLiteral("newest two"), QStringLiteral("newest one")}));
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{checked});

    g_wholeReadMay.release(1000);
    ASSERT_TRUE(waitFor([&model] { return !model.partial() && model.filesReady() && !model.answering(); }));
    EXPECT_EQ(model.rowCount(), 23);
    EXPECT_EQ(shownTitles(model).mid(0, 3),
              (QStringList{QStringLiteral("Fresh"), QStringLiteral("newest two"), QStringLiteral("newest one")}));
    EXPECT_EQ(model.checkedIDs(), QSet<QUuid>{checked});
}

// Lists closed while a long log loads (a tab left before its first rows, another while the rest is
// read) leave the library's reads going: the next list shows the newest rows at once, then the whole.
TEST_F(HistoryListModelTest, ListsClosedWhileTheHistoryLoadsLeaveTheNextOneWhole)
{
    writeFile(m_library->logPath(), fillersThenTheNewestTwo(30));
    const auto restore = holdingWholeReads(newestTwo.size());
    m_library = std::make_unique<Library>(m_library->settings());
    QSignalSpy newestRead(m_library.get(), &Library::newestEntriesRead);
    std::make_unique<HistoryListModel>(*m_library).reset();
    ASSERT_TRUE(waitFor([&newestRead] { return !newestRead.isEmpty(); }));

    auto during = std::make_unique<HistoryListModel>(*m_library);
    ASSERT_TRUE(waitFor([&during] { return during->partial() && during->rowCount() == 2; }));
    during.reset();

    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.partial() && model.rowCount() == 2; }));
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("newest two"), QStringLiteral("newest one")}));
    g_wholeReadMay.release(1000);
    ASSERT_TRUE(waitFor([&model] { return !model.partial() && model.filesReady() && !model.answering(); }));
    EXPECT_EQ(model.rowCount(), 32);
    EXPECT_EQ(shownTitles(model).mid(0, 2), (QStringList{QStringLiteral("newest two"), QStringLiteral("newest one")}));
    EXPECT_EQ(newestRead.count(), 1);
}

// A list open as a long log is first read prepares the whole list while the library makes its
// look-ups; once idle it shows what a list opened after them shows: rows, files found and missing,
// labels, sources, platforms, pictures' keys and a search's answer. A list opened in between too;
// and so does one long enough to show its rows by date before its index.
TEST_F(HistoryListModelTest, AListPreparedWhileTheLibraryMakesItsLookUpsShowsWhatOneMadeAfterThemShows)
{
    for (const int count : {40, 2100}) {
        SCOPED_TRACE(count);
        QByteArray log = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Two rows of each id, of two files; labels and hosts that differ; in a long log, rows that
            // share their minute.
            log += "2024-01-02 09:" + QByteArray::number(i % 50).rightJustified(2, '0') + ",user" + n + ",User,Clip " + n
                + ",https://" + (i % 3 == 0 ? "example.com" : "video.example.org") + "/v" + n + ",NA,id" + QByteArray::number(i / 2)
                + ",a clip of the long log number " + n + ".mp4," + (i % 4 == 0 ? "reel" : "") + ",\n";
        }
        writeFile(m_library->logPath(), log);
        for (const int i : {0, 7, 38, 39})
            writeFile(m_library->folder() + QStringLiteral("/a clip of the long log number %1.mp4").arg(i), "x");
        OriginalSource source;
        source.keyType = QStringLiteral("video_id");
        source.title = QStringLiteral("The original work");
        ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("id19"), source));
        HistoryEntries::setNewestFirstForTesting(1, log.size() / 3);
        const auto restore = qScopeGuard([] { HistoryEntries::setNewestFirstForTesting(0, 0); });
        m_library = std::make_unique<Library>(m_library->settings());

        const auto idle = [this](const HistoryListModel &model) {
            return waitFor([this, &model] {
                return m_library->entriesReady() && !model.partial() && model.filesReady() && !model.answering();
            });
        };
        const auto shown = [](HistoryListModel &model) {
            QStringList rows;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex at = model.index(row);
                rows.append(QStringList{at.data(HistoryListModel::EntryIdRole).toString(), at.data(HistoryListModel::TitleRole).toString(),
                                        at.data(HistoryListModel::FilePathRole).toString(),
                                        at.data(HistoryListModel::FileMissingRole).toString(),
                                        at.data(HistoryListModel::LabelRole).toString(),
                                        at.data(HistoryListModel::SourceLineRole).toString(), model.thumbnailKey(model.entryAt(row))}
                                .join(u'|'));
            }
            return rows;
        };
        const auto searched = [&idle, &shown](HistoryListModel &model, const QString &text) {
            model.setSearchText(text);
            EXPECT_TRUE(idle(model));
            const QStringList rows = shown(model);
            model.setSearchText(QString());
            EXPECT_TRUE(idle(model));
            return rows;
        };
        HistoryListModel first(*m_library);
        QSignalSpy unindexed(m_library.get(), &Library::unindexedEntriesRead);
        std::unique_ptr<HistoryListModel> between;
        QObject::connect(m_library.get(), &Library::unindexedEntriesRead, &first,
                         [&] { between = std::make_unique<HistoryListModel>(*m_library); });
        ASSERT_TRUE(idle(first));
        ASSERT_TRUE(between);
        ASSERT_TRUE(idle(*between));
        EXPECT_EQ(unindexed.count(), 1);
        HistoryListModel after(*m_library);
        ASSERT_TRUE(idle(after));

        ASSERT_EQ(after.rowCount(), count);
        ASSERT_EQ(filesById(first).size(), 4);
        for (HistoryListModel *model : {&first, between.get()}) {
            EXPECT_EQ(shown(*model), shown(after));
            EXPECT_EQ(model->allLabels(), after.allLabels());
            EXPECT_EQ(model->allPlatforms(), after.allPlatforms());
            for (int row = 0; row < after.rowCount(); ++row)
                EXPECT_TRUE(model->loggedNames().contains(after.entryAt(row).filename));
            for (const QString &text : {QStringLiteral("reel"), QStringLiteral("original work"), QStringLiteral("video")})
                EXPECT_EQ(searched(*model, text), searched(after, text)) << text.toStdString();
        }
    }
}

// The folder listed again while the list is still being prepared: listed once more after it, so a
// file that arrived meanwhile is found; and a later refresh lists only the folder.
TEST_F(HistoryListModelTest, ARefreshWhilePreparingListsTheFolderOnceMoreAfterIt)
{
    HistoryListModel model(*m_library);
    QSignalSpy resolved(&model, &HistoryListModel::filesResolved);
    writeFile(m_library->folder() + QStringLiteral("/alpha.mp4"), "x");
    model.refreshFiles();
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 2; }));
    const auto fileOf = [&model](const QString &title) {
        const int row = int(shownTitles(model).indexOf(title));
        return model.index(row).data(HistoryListModel::FilePathRole).toString();
    };
    EXPECT_TRUE(fileOf(QStringLiteral("Alpha")).endsWith(QLatin1String("/alpha.mp4")));
    EXPECT_TRUE(fileOf(QStringLiteral("bravo")).endsWith(QLatin1String("/bravo.mp4")));

    QFile::remove(m_library->folder() + QStringLiteral("/alpha.mp4"));
    model.refreshFiles();
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 3; }));
    EXPECT_TRUE(fileOf(QStringLiteral("Alpha")).isEmpty());
    EXPECT_TRUE(model.index(int(shownTitles(model).indexOf(QStringLiteral("Alpha")))).data(HistoryListModel::FileMissingRole).toBool());
    EXPECT_EQ(shownTitles(model), (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
}

// A scan of the folder that began before the list listed it tells the rows nothing new (the
// watcher's first scan, as a rule): the folder is not listed again for it. One that began later
// may have seen a change the rows missed.
TEST_F(HistoryListModelTest, AScanThatBeganBeforeTheListsListingListsNothingAgain)
{
    const auto scanBegan = std::chrono::steady_clock::now();
    HistoryListModel model(*m_library);
    QSignalSpy resolved(&model, &HistoryListModel::filesResolved);
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 1; }));
    writeFile(m_library->folder() + QStringLiteral("/alpha.mp4"), "x");
    const auto fileOfAlpha = [&model] {
        const int row = int(shownTitles(model).indexOf(QStringLiteral("Alpha")));
        return model.index(row).data(HistoryListModel::FilePathRole).toString();
    };

    model.refreshFilesUnlessListedSince(scanBegan);
    WorkPool::waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(resolved.count(), 1);
    EXPECT_TRUE(fileOfAlpha().isEmpty());

    model.refreshFilesUnlessListedSince(std::chrono::steady_clock::now());
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 2; }));
    EXPECT_TRUE(fileOfAlpha().endsWith(QLatin1String("/alpha.mp4")));
}

// Nor does a scan that began later but found the names the rows' last listing found, in the same
// folder (the watcher's first scan lists after the list's opening listing, as a rule).
TEST_F(HistoryListModelTest, AScanThatFoundTheNamesTheListFoundListsNothingAgain)
{
    HistoryListModel model(*m_library);
    QSignalSpy resolved(&model, &HistoryListModel::filesResolved);
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 1; }));
    const QString folder = m_library->folder();
    const auto scanned = [&folder] { return LibraryScanMatch::list(folder)->listedNames(); };
    const auto nothingResolved = [&resolved](qsizetype count) {
        WorkPool::waitForDone();
        QCoreApplication::processEvents();
        return resolved.count() == count;
    };

    model.refreshFilesUnlessListedSince(std::chrono::steady_clock::now(), folder, scanned());
    EXPECT_TRUE(nothingResolved(1));
    // The same names in another folder say nothing of this one.
    model.refreshFilesUnlessListedSince(std::chrono::steady_clock::now(), folder + QStringLiteral("/elsewhere"), scanned());
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 2; }));
    model.refreshFilesUnlessListedSince(std::chrono::steady_clock::now(), folder, scanned());
    EXPECT_TRUE(nothingResolved(2));

    writeFile(folder + QStringLiteral("/alpha.mp4"), "x");
    model.refreshFilesUnlessListedSince(std::chrono::steady_clock::now(), folder, scanned());
    ASSERT_TRUE(waitFor([&resolved] { return resolved.count() == 3; }));
    const int alpha = int(shownTitles(model).indexOf(QStringLiteral("Alpha")));
    EXPECT_TRUE(model.index(alpha).data(HistoryListModel::FilePathRole).toString().endsWith(QLatin1String("/alpha.mp4")));
}

TEST_F(HistoryListModelTest, AShorterLogReadDuringASearchShowsNoStaleRow)
{
    HistoryListModel model(*m_library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    model.setSearchText(QStringLiteral("a"));
    ASSERT_EQ(model.rowCount(), 3);

    // Rewritten elsewhere with one row: until the new search index arrives nothing old may show.
    writeFile(m_library->logPath(),
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-04-01 09:00,zed,Zed,Zulu,https://example.com/z,20240101,idz,zulu.mp4,,\n");
    m_library->reloadEntries();
    ASSERT_TRUE(waitFor([&model] { return model.entries().size() == 1; }));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row).data(HistoryListModel::TitleRole).toString(), QStringLiteral("Zulu"));
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    EXPECT_EQ(shownTitles(model), QStringList{QStringLiteral("Zulu")}); // its address holds an "a"
    model.setSearchText(QStringLiteral("alpha"));
    EXPECT_EQ(shownTitles(model), QStringList{});
}

TEST_F(HistoryListModelTest, HeaderAndDrag)
{
    LibraryWatcher watcher(*m_library);
    HistoryTabView view(new HistoryTabPresenter(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library)));
    view.resize(750, 400);
    view.show();
    HistoryListModel &model = *view.model();
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    EXPECT_EQ(view.rows()->model()->rowCount(), 3);

    QAbstractButton *date = view.header()->sortButton(0);
    EXPECT_TRUE(date->text().startsWith(QStringLiteral("Date ")));
    const QString before = date->text();
    date->click();
    EXPECT_NE(date->text(), before);
    EXPECT_EQ(model.index(0).data(HistoryListModel::TitleRole).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(view.header()->sortButton(2)->text(), QStringLiteral("Title"));

    model.setSearchText(QStringLiteral("bravo"));
    view.header()->selectAll()->click();
    EXPECT_EQ(model.checkedIDs().size(), 1);
    EXPECT_TRUE(view.header()->selectAll()->isChecked());

    // The drag carries the one file, and a row without a file has nothing to carry.
    std::unique_ptr<QMimeData> data(
        FilmIconDragView::fileDragData(model.index(0).data(HistoryListModel::FilePathRole).toString()));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_TRUE(data->urls().first().isLocalFile());
    EXPECT_TRUE(data->urls().first().toLocalFile().endsWith(QStringLiteral("bravo.mp4")));
    EXPECT_FALSE(FilmIconDragView::fileDragData(QString()));
    EXPECT_FALSE(FilmIconDragView::dragFile(view.rows(), QString()));
    EXPECT_FALSE(FilmIconDragView::isDragging());
}

TEST(HistoryRowRulesTest, RowLogic)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    Q_UNUSED(zone);
    qputenv("TZ", "UTC-1");
    tzset();
    EXPECT_EQ(CSVLogger::displayDate(QStringLiteral("2024-03-08 14:22")), QStringLiteral("2024-03-08 15:22"));
    EXPECT_EQ(CSVLogger::displayDate(QStringLiteral("bad")), QStringLiteral("bad"));

    EXPECT_EQ(HistoryRowRules::chosenBadges({QStringLiteral("a_proxy_draft.mp4"), QStringLiteral("a_proxy_high.mp4"), QStringLiteral("a_proxy_standard.mp3")}),
              (QStringList{QStringLiteral("a_proxy_draft.mp4"), QStringLiteral("a_proxy_standard.mp3")}));
    EXPECT_EQ(HistoryRowRules::chosenBadges({}), QStringList{});

    const std::pair<const char *, bool> music[] = {{"song.MP3", true}, {"clip.mp4", false}, {"mp3", true}, {"", false}};
    for (const auto &[name, offered] : music)
        EXPECT_EQ(HistoryRowRules::offersMusicTags(QLatin1String(name)), offered) << name;

    using ProxyQueueManager::Format;
    EXPECT_EQ(HistoryRowRules::presetFormat(QStringLiteral("nonsense"), Format::VideoDefault), Format::VideoDefault);
    EXPECT_EQ(HistoryRowRules::presetFormat(QStringLiteral("audio high"), Format::VideoDefault), Format::AudioHigh);
    EXPECT_EQ(HistoryRowRules::proxyProgressText(0.005), QStringLiteral("generating proxy..."));
    EXPECT_EQ(HistoryRowRules::proxyProgressText(0.427), QStringLiteral("generating proxy — 42%"));
    EXPECT_TRUE(HistoryRowRules::dimmed(true, 0));
    EXPECT_FALSE(HistoryRowRules::dimmed(true, 3));
    EXPECT_FALSE(HistoryRowRules::dimmed(false, 0));
}

namespace {

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST_F(HistoryListModelTest, FilmIconMenuAndTips)
{
    writeFile(m_library->folder() + QStringLiteral("/song.MP3"), "x");
    library().log().log(
        {.handle = QStringLiteral("eve"),
         .displayName = QStringLiteral("Eve"),
         .title = QStringLiteral("Echo"),
         .url = QStringLiteral("https://example.com/e"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("ide"),
         .filename = QStringLiteral("song.MP3")});
    settings().setProxyPreset(2, QStringLiteral("video sideways"));
    LibraryWatcher watcher(*m_library);
    HistoryTabView view(new HistoryTabPresenter(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library)));
    view.resize(750, 400);
    view.show();
    HistoryListModel &model = *view.model();
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 4 && model.filesReady(); }));
    HistoryRowList *rows = view.rows();

    std::unique_ptr<QMenu> song(rows->buildMenu(0, nullptr));
    EXPECT_EQ(menuTexts(song.get()),
              (QStringList{QStringLiteral("Show in Folder"), QStringLiteral("Copy Citation"), QStringLiteral("Copy File Path"), QStringLiteral("Copy Source URL"), QStringLiteral("-"),
                           QStringLiteral("Generate Proxy"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Edit Music Tags..."), QStringLiteral("-"), QStringLiteral("Open Source URL")}));
    const QMenu *proxy = song->actions().at(5)->menu();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(menuTexts(proxy), (QStringList{QStringLiteral("draft — video low"), QStringLiteral("standard — video default"), QStringLiteral("high — video high"), QStringLiteral("-"),
                                             QStringLiteral("audio — FLAC (lossless)"), QStringLiteral("audio — MP3 320k")}));
    EXPECT_EQ(menuTexts(song->actions().at(1)->menu()),
              (QStringList{QStringLiteral("On-screen"), QStringLiteral("-"), QStringLiteral("Plain"), QStringLiteral("MLA"), QStringLiteral("Chicago"), QStringLiteral("APA"), QStringLiteral("-"), QStringLiteral("Full Record")}));

    // While a proxy job's process is registered the menu offers to stop it; cancelling stops it.
    const QUuid charlie = model.index(1).data(HistoryListModel::EntryIdRole).toUuid();
    ProcessRunner job;
    QFuture<int> ended = job.run(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, {}, {});
    view.tabModel()->proxies()->registerProcess(charlie, &job);
    std::unique_ptr<QMenu> running(rows->buildMenu(1, nullptr));
    const QStringList runningTexts = menuTexts(running.get());
    EXPECT_TRUE(runningTexts.contains(QStringLiteral("Cancel Proxy")));
    EXPECT_FALSE(runningTexts.contains(QStringLiteral("Generate Proxy")));
    EXPECT_FALSE(runningTexts.contains(QStringLiteral("Edit Music Tags..."))); // charlie.mp4
    running->actions().at(5)->trigger();
    EXPECT_TRUE(waitFor([&ended] { return ended.isFinished(); }));
    EXPECT_FALSE(view.tabModel()->proxies()->hasProcess(charlie));
    // The waits above may have let the library read its log again after the row was written;
    // the files are then looked for anew, and nothing below turns the event loop.
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));

    // Copy File Path: the found file; nothing for a row without one.
    HistoryTabPresenter &tab = *view.tabModel();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tab.copyFilePath(model.entryAt(1));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    tab.copyFilePath(model.entryAt(0));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("/song.MP3")));
    tab.copyCitation(model.entryAt(0), QStringLiteral("Chicago"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("eve. \"Echo.\" ")));
    EXPECT_FALSE(tab.showInFolder(model.entryAt(1)));

    // Tips: the icon's own, the missing file's over the rest of the row, none over a found row.
    struct Tip
    {
        int row;
        bool overIcon;
        QString expected;
    };
    const Tip tips[] = {
        {0, true, QStringLiteral("drag to use file \u00B7 right-click for options")},
        {0, false, QString()},
        {1, true, HistoryListModel::missingFileTip()},
        {1, false, HistoryListModel::missingFileTip()},
    };
    for (const Tip &tip : tips) {
        const QRect rect = rows->visualRect(model.index(tip.row));
        const QPoint at = tip.overIcon ? HistoryRowDelegate::iconRect(rect).center() : rect.topLeft() + QPoint(200, 5);
        EXPECT_EQ(HistoryRowDelegate::tipAt(at, rect, model.index(tip.row)), tip.expected) << tip.row;
    }

    // A right-click away from the icon opens no menu.
    const QRect first = rows->visualRect(model.index(0));
    const QPoint awayAt = first.topLeft() + QPoint(200, 5);
    QContextMenuEvent away(QContextMenuEvent::Mouse, awayAt, rows->viewport()->mapToGlobal(awayAt));
    QCoreApplication::sendEvent(rows->viewport(), &away);
    EXPECT_TRUE(rows->findChildren<QMenu *>().isEmpty());
    const QPoint iconAt = HistoryRowDelegate::iconRect(first).center();
    QContextMenuEvent onIcon(QContextMenuEvent::Mouse, iconAt, rows->viewport()->mapToGlobal(iconAt));
    QCoreApplication::sendEvent(rows->viewport(), &onIcon);
    EXPECT_EQ(rows->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 1);
    for (QMenu *menu : rows->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        menu->close();
}

// Engine ids of pages without their own extractor are short words: rows must not trade files.
TEST_F(HistoryListModelTest, RowsWithShortIdsActOnlyOnTheirOwnFiles)
{
    writeFile(m_library->logPath(),
              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
              "2024-03-01 09:00,,,Colour bars,http://127.0.0.1/bars.html,,clip,Colour bars in VP9 [clip] 2024.mp4,,\n"
              "2024-03-02 09:00,,,Harbour at dawn,http://127.0.0.1/harbour.html,,clip,Harbour at dawn [clip].mp4,,\n"
              "2024-03-03 09:00,,,Night song,http://127.0.0.1/song.html,,tone,Night song by the sea [tone].mp3,,\n");
    const QString folder = m_library->folder();
    writeFile(folder + QStringLiteral("/Colour bars in VP9 [clip] 2024.mp4"), "bars");
    writeFile(folder + QStringLiteral("/Cornerstone drums.mp3"), "drums");
    m_library->reloadEntries();
    LibraryWatcher watcher(*m_library);
    HistoryTabPresenter tab(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library));
    HistoryListModel &model = *tab.list();
    ASSERT_TRUE(waitFor([&model] { return model.filesReady() && model.entries().constFirst().videoId == QLatin1String("tone"); }));
    // Newest first: the song, the harbour, the bars.
    const HistoryEntry song = model.entryAt(0);
    const HistoryEntry harbour = model.entryAt(1);
    const HistoryEntry bars = model.entryAt(2);
    EXPECT_FALSE(model.rowFile(song));
    EXPECT_FALSE(model.rowFile(harbour));
    EXPECT_EQ(model.rowFile(bars), folder + QStringLiteral("/Colour bars in VP9 [clip] 2024.mp4"));
    EXPECT_TRUE(model.index(1).data(HistoryListModel::FileMissingRole).toBool());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tab.copyFilePath(harbour);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(tab.showInFolder(harbour));
    // One id, two files: two pictures.
    EXPECT_NE(model.thumbnailKey(harbour), model.thumbnailKey(bars));
    EXPECT_EQ(model.thumbnailKey(song), QStringLiteral("tone"));

    // The harbour's file, renamed by the user, still carries its id: that one is its file.
    writeFile(folder + QStringLiteral("/Harbour - clip - graded.mp4"), "harbour");
    model.refreshFiles();
    ASSERT_TRUE(waitFor([&model, &harbour] { return model.fileFor(harbour.id).has_value(); }));
    EXPECT_EQ(model.rowFile(harbour), folder + QStringLiteral("/Harbour - clip - graded.mp4"));
    EXPECT_EQ(model.rowFile(bars), folder + QStringLiteral("/Colour bars in VP9 [clip] 2024.mp4"));
}

// A long list looks its files up in parts on several threads, and works out the ids that rows
// with different files share by sorting them: every row must get its own answer, those at the
// parts' edges too.
TEST_F(HistoryListModelTest, ALongListFindsEveryRowsFileAndItsSharedIds)
{
    constexpr int rows = 300001;
    const QString folder = m_library->folder();
    QList<HistoryEntry> entries;
    entries.reserve(rows);
    for (int n = 0; n < rows; ++n) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = QStringLiteral("2024-03-01 10:00");
        entry.title = QStringLiteral("clip");
        entry.videoId = QStringLiteral("v%1").arg(n);
        entry.filename = QStringLiteral("clip %1.mp4").arg(n);
        entries.append(entry);
    }
    // Two rows of one id with different files, and two of another with the same file.
    entries[1].videoId = entries[rows - 1].videoId = QStringLiteral("twice");
    entries[2].videoId = entries[3].videoId = QStringLiteral("same");
    entries[3].filename = entries[2].filename;
    QHash<QUuid, QString> present;
    for (const int n : {0, 1, 75000, 75001, 150000, 150001, 225000, 225001, rows - 1}) {
        writeFile(folder + QLatin1Char('/') + entries.at(n).filename, "x");
        present.insert(entries.at(n).id, QDir(folder).filePath(entries.at(n).filename));
    }
    HistoryListModel model(*m_library, entries);
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    EXPECT_EQ(filesById(model), present);
    EXPECT_NE(model.thumbnailKey(entries.at(1)), model.thumbnailKey(entries.at(rows - 1)));
    EXPECT_EQ(model.thumbnailKey(entries.at(2)), QStringLiteral("same"));
    EXPECT_EQ(model.thumbnailKey(entries.at(4)), QStringLiteral("v4"));
}

TEST_F(HistoryListModelTest, AFileThatGoesAwayIsNoLongerOffered)
{
    LibraryWatcher watcher(*m_library);
    HistoryTabPresenter tab(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library));
    HistoryListModel &model = *tab.list();
    tab.onShown();
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));
    const HistoryEntry bravo = model.entryAt(1);
    const QString file = m_library->folder() + QStringLiteral("/bravo.mp4");
    ASSERT_EQ(model.rowFile(bravo), file);

    // Moved away while the window is open: the action finds nothing, and says so.
    ASSERT_TRUE(QFile::rename(file, homePath(QStringLiteral("elsewhere.mp4"))));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tab.copyFilePath(bravo);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(tab.showInFolder(bravo));
    EXPECT_TRUE(model.index(1).data(HistoryListModel::FileMissingRole).toBool());

    // Back under a name holding its id: the watcher's scan lists the folder again for the rows.
    ASSERT_TRUE(QFile::rename(homePath(QStringLiteral("elsewhere.mp4")), m_library->folder() + QStringLiteral("/b [idb].mp4")));
    ASSERT_TRUE(waitFor([&model, &bravo] { return model.filesReady() && model.fileFor(bravo.id).has_value(); }));
    EXPECT_FALSE(model.index(1).data(HistoryListModel::FileMissingRole).toBool());
    EXPECT_EQ(model.rowFile(bravo), m_library->folder() + QStringLiteral("/b [idb].mp4"));
}

TEST_F(HistoryListModelTest, TheListShowsTheLogAsItStands)
{
    LibraryWatcher watcher(*m_library);
    HistoryTabPresenter tab(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library));
    HistoryListModel &model = *tab.list();
    tab.onShown();
    ASSERT_TRUE(waitFor([&model] { return model.filesReady(); }));

    // A row another machine appended reaches the list without any write of this application.
    QFile log(m_library->logPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("2024-03-04 09:00,dee,Dee,Delta,https://example.com/d,20240101,idd,delta.mp4,,\n");
    log.close();
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 4; }));
    EXPECT_EQ(model.index(0).data(HistoryListModel::TitleRole).toString(), QStringLiteral("Delta"));

    // A source saved while the list is open is found by the search at once.
    OriginalSource source;
    source.sourceType = SourceCategory::OriginalFootage;
    source.title = QStringLiteral("Lighthouse reel");
    model.setOriginalSource(QStringLiteral("ida"), source);
    model.setSearchText(QStringLiteral("lighthouse"));
    ASSERT_TRUE(waitFor([&model] { return model.rowCount() == 1; }));
    EXPECT_EQ(shownTitles(model), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(model.index(0).data(HistoryListModel::SourceLineRole).toString(), QStringLiteral("Lighthouse reel"));
}

TEST_F(HistoryListModelTest, TheHeaderTitlesStandOverTheirColumnsWithAScrollBar)
{
    QByteArray rows = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    for (int i = 0; i < 60; ++i)
        rows += QStringLiteral("2024-03-01 09:%1,u,U,T%1,https://example.com/%1,,id%1,f%1.mp4,label,\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
    writeFile(m_library->logPath(), rows);
    m_library->reloadEntries();
    LibraryWatcher watcher(*m_library);
    HistoryTabView view(new HistoryTabPresenter(HandedServices::over(*m_library, watcher), new HistoryListModel(*m_library)));
    view.resize(900, 400);
    view.show();
    HistoryListModel &model = *view.model();
    ASSERT_TRUE(waitFor([&model] { return model.filesReady() && model.rowCount() == 60; }));
    // The bar shows with the layout that follows the rows.
    ASSERT_TRUE(waitFor([&view] { return view.rows()->verticalScrollBar()->isVisible(); }));
    const QModelIndex first = model.index(0);
    const QRect labelCell = view.rows()->delegate()->geometry(view.rows()->visualRect(first), first).labelCell;
    const int cellX = view.rows()->viewport()->mapTo(&view, labelCell.topLeft()).x();
    QAbstractButton *label = view.header()->sortButton(4);
    EXPECT_EQ(label->mapTo(&view, QPoint(0, 0)).x(), cellX);
}

// Each list open while the sources load is told when they are in: with two, the second one's wait
// for them once took the first one's place, and the first showed its rows without files for good.
TEST_F(HistoryListModelTest, ListsOpenedWhileTheSourcesLoadShowAndFindThemOnceTheyArrive)
{
    OriginalSource source;
    source.keyType = QStringLiteral("video_id");
    source.title = QStringLiteral("The original work");
    OriginalSourceStore &store = m_library->originalSources();
    ASSERT_TRUE(store.appendEvent(QStringLiteral("idb"), source));
    for (const int lists : {1, 2}) {
        SCOPED_TRACE(lists);
        HeldStoreLoad held;
        held.hold(store);
        store.loadInBackground();
        held.waitUntilRead();

        std::vector<std::unique_ptr<HistoryListModel>> models;
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (int i = 0; i < lists; ++i) {
            models.push_back(std::make_unique<HistoryListModel>(*m_library));
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                models.back().get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
            ASSERT_EQ(shownTitles(*models.back()),
                      (QStringList{QStringLiteral("Charlie"), QStringLiteral("bravo"), QStringLiteral("Alpha")}));
            EXPECT_TRUE(models.back()->index(1).data(HistoryListModel::SourceLineRole).toString().isEmpty());
        }
        held.release();

        for (const auto &model : models) {
            const auto sourceLine = [&model] { return model->index(1).data(HistoryListModel::SourceLineRole).toString(); };
            ASSERT_TRUE(waitFor([&] { return model->filesReady() && !sourceLine().isEmpty(); }));
            EXPECT_TRUE(sourceLine().contains(QStringLiteral("The original work"))) << sourceLine().toStdString();
            model->setSearchText(QStringLiteral("original work"));
            ASSERT_TRUE(waitFor([&model] { return !model->answering(); }));
            EXPECT_EQ(shownTitles(*model), QStringList{QStringLiteral("bravo")});
        }
    }
}
