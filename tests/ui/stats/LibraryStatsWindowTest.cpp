/*
 * Drives the stats window from disk to widget: a log and media files are written under a temporary
 * home, the library and watcher are built over them, the shared controller opens the window, and
 * the tests read figures back from child widgets found by object name. The log has to be written
 * before `startLibrary`, and `startLibrary` has to run before `showStats`. Loading and filling go
 * through the event loop, so tests that check loaded figures wait in `waitLoaded` first. The
 * controller outlives each test, so `TearDown` closes its window before the services go.
 */
#include "../HandedServices.h"
#include "core/base/Defaults.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/CSVLogger.h"
#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/stats/ReconcileCoordinator.h"
#include "core/tools/BinaryManager.h"
#include "ui/stats/ChartModule.h"
#include "ui/stats/LibraryStatsPresenter.h"
#include "ui/stats/LibraryStatsView.h"
#include "ui/stats/ReconcileSheet.h"
#include "ui/stats/StatsWindowController.h"
#include "ui/stats/TimelineBlock.h"

#include "TempHome.h"
#include "WaitFor.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLegend>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One log row in the log's ten columns.
QString row(const QString &date, const QString &user, const QString &url, const QString &filename, const QString &label)
{
    // The user serves as both handle and display name, and the upload date is fixed; members not
    // named here keep their default values.
    return CSVLogger::formatRow({.downloadDate = date,
                                 .row = {.handle = user,
                                         .displayName = user,
                                         .title = QStringLiteral("title of ") + filename,
                                         .url = url,
                                         .uploadDate = QStringLiteral("2024-01-01"),
                                         .filename = filename,
                                         .projectTag = label}});
}

class LibraryStatsWindowTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines after it already use the temporary home and its
        // settings.
        TempHomeTest::SetUp();
        BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
        // The path is set but no folder is made. A test that writes nothing below it has no
        // library on disk, which is how the empty-library test gets its "n/a".
        settings().setDownloadFolderPath(homePath(QStringLiteral("library")));
    }

    void TearDown() override
    {
        // The window goes while the library and watcher behind it still exist. The rest is
        // released in reverse order of construction, since the hand-over was built over both
        // services and the watcher over the library.
        if (QWidget *window = StatsWindowController::shared().window())
            window->close();
        m_handed.reset();
        m_watcher.reset();
        m_library.reset();
        // The system root is set through a static call and would otherwise carry over into the
        // next test.
        BinaryManager::setSystemRoot({});
        TempHomeTest::TearDown();
    }

    // The application's library and watcher, made after the log is written.
    void startLibrary()
    {
        // Each object takes the ones before it by reference, so this order is fixed.
        m_library = std::make_unique<Library>(settings());
        m_watcher = std::make_unique<LibraryWatcher>(*m_library);
        m_handed.emplace(HandedServices::over(*m_library, *m_watcher));
    }

    void writeLog(const QStringList &rows) const
    {
        // The header comes first and a newline ends the last row; an empty list leaves a log with
        // just the header line.
        writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"),
                  (QStringList{QString(CSVLogger::header)} + rows).join(u'\n').toUtf8() + '\n');
    }

    // Twelve platforms: the first has 12 entries, the last one; 78 in all.
    QStringList twelvePlatformRows() const
    {
        QStringList rows;
        int n = 0;
        for (int platform = 0; platform < 12; ++platform) {
            // `n` runs on across the platforms, from 0 to 77, which keeps every url and filename
            // distinct: platform 0 takes 0 to 11, platform 1 takes 12 to 22.
            for (int k = 0; k < 12 - platform; ++k, ++n) {
                const QString url = platform == 0 ? QStringLiteral("https://www.youtube.com/watch?v=abc%1").arg(n)
                                                  : QStringLiteral("https://site%1.example/v/%2").arg(platform).arg(n);
                // Six rows become mp3: 0, 13, 26, 39, 52 and 65. Only row 0 is among the YouTube
                // rows, which end at 11.
                const QString filename = QStringLiteral("clip %1.%2").arg(n).arg(n % 13 == 0 ? QStringLiteral("mp3") : QStringLiteral("mp4"));
                // Three months, with days spread from 01 to 27 so that there are more weeks than
                // months. Row 28 gives month 1 + 1 and day 1 + 1, so 2024-02-02.
                const QString date = QStringLiteral("2024-%1-%2 10:00").arg(1 + n % 3, 2, 10, QLatin1Char('0')).arg(1 + n % 27, 2, 10, QLatin1Char('0'));
                // Five makers give the five sources. Every fourth row has no label and the others
                // take doc 0 to doc 2, three projects: row 5 gets "doc 2", row 8 none.
                rows << row(date, QStringLiteral("maker%1").arg(n % 5), url, filename, n % 4 ? QStringLiteral("doc %1").arg(n % 3) : QString());
            }
        }
        return rows;
    }

    LibraryStatsView *showStats() const
    {
        // The cast gives null if there is no window or it is of another class, so a test can
        // assert on the result before using it.
        StatsWindowController::shared().showWindow();
        return qobject_cast<LibraryStatsView *>(StatsWindowController::shared().window());
    }

    static bool waitLoaded(LibraryStatsView *view)
    {
        // All three conditions are needed: the figures, the filling of the blocks and the folder's
        // size can be ready at different moments. The event loop runs during the wait, and false
        // comes back once the limit has passed.
        return QTest::qWaitFor(
            [view] {
                return view->presenter()->isLoaded() && view->isFilled() && view->presenter()->diskUsage() != LibraryStatsPresenter::calculatingText();
            },
            kEventLimitMs);
    }

    static QString boxValue(LibraryStatsView *view, const QString &label)
    {
        // A missing box yields a marker text, so the caller's comparison fails with a readable
        // message instead of following a null pointer.
        auto *box = view->findChild<QWidget *>(QStringLiteral("statBox.") + label);
        return box ? box->findChild<QLabel *>(QStringLiteral("value"))->text() : QStringLiteral("<no box>");
    }

    static QStringList badgeNames(LibraryStatsView *view)
    {
        QStringList names;
        // The prefix `badge.` is six characters long, so `badge.YT` becomes `YT`. The names keep
        // the order of the child widgets, which the first test compares as well.
        for (QWidget *badge : view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^badge\\."))))
            names << badge->objectName().mid(6);
        return names;
    }

    static QChart *timelineChart(LibraryStatsView *view)
    {
        // Null is a normal answer here: a timeline of one period is shown as a row and has no
        // chart view.
        auto *chart = view->findChild<QChartView *>(QStringLiteral("timelineChart"));
        return chart ? chart->chart() : nullptr;
    }

    // The periods named under the bars: the first, and as many after it as there is room for.
    static QStringList barLabels(LibraryStatsView *view)
    {
        QChart *chart = timelineChart(view);
        if (!chart)
            return {};
        // The labels come from the first category axis; another kind of horizontal axis is passed
        // over.
        for (QAbstractAxis *axis : chart->axes(Qt::Horizontal))
            if (auto *marks = qobject_cast<QCategoryAxis *>(axis))
                return marks->categoriesLabels();
        return {};
    }

    // The height of every bar, left to right.
    static QList<qreal> bars(LibraryStatsView *view)
    {
        // A missing chart, series or bar set gives an empty list, so a comparison with the
        // expected heights fails without a null pointer being followed.
        QChart *chart = timelineChart(view);
        auto *series = chart ? qobject_cast<QBarSeries *>(chart->series().value(0)) : nullptr;
        QList<qreal> heights;
        if (series && !series->barSets().isEmpty())
            for (int n = 0; n < series->barSets().constFirst()->count(); ++n)
                heights << series->barSets().constFirst()->at(n);
        return heights;
    }

    // The counts of the periods the presenter shows, one bar each.
    static QList<qreal> periodCounts(LibraryStatsView *view)
    {
        QList<qreal> counts;
        // Converted to `qreal` so that the list can be compared directly with what `bars` returns.
        for (const NamedCount &period : view->presenter()->timeline())
            counts << qreal(period.count);
        return counts;
    }

    std::unique_ptr<LibraryWatcher> m_watcher;
    // Optional because it can be made only once the library and the watcher exist.
    std::optional<HandedServices> m_handed;
};

} // namespace

TEST_F(LibraryStatsWindowTest, ATwelvePlatformLogFillsEveryBlock)
{
    writeLog(twelvePlatformRows());
    // These 2,500,000 bytes are the expected "2.5 MB". The 9,000,000 bytes of the hidden file
    // below must not count, or the box would show more than 11 MB.
    writeFile(QStringLiteral("library/big.mp4"), QByteArray(2500000, 'x'));
    writeFile(QStringLiteral("library/.hidden.mp4"), QByteArray(9000000, 'x'));
    startLibrary();

    LibraryStatsView *view = showStats();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->windowTitle(), QStringLiteral("library stats"));
    // Read before `waitLoaded` runs the event loop: the box has to be there with its placeholder
    // while the size is still being worked out.
    EXPECT_EQ(boxValue(view, QStringLiteral("disk usage")), QStringLiteral("calculating..."));
    ASSERT_TRUE(waitLoaded(view));

    EXPECT_EQ(boxValue(view, QStringLiteral("downloaded or imported")), QStringLiteral("78"));
    EXPECT_EQ(boxValue(view, QStringLiteral("platforms")), QStringLiteral("12"));
    EXPECT_EQ(boxValue(view, QStringLiteral("sources")), QStringLiteral("5"));
    EXPECT_EQ(boxValue(view, QStringLiteral("projects")), QStringLiteral("3"));
    EXPECT_EQ(boxValue(view, QStringLiteral("disk usage")), QStringLiteral("2.5 MB"));

    auto *ring = view->findChild<QChartView *>(QStringLiteral("platformRing"));
    ASSERT_NE(ring, nullptr);
    auto *pie = qobject_cast<QPieSeries *>(ring->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    EXPECT_DOUBLE_EQ(pie->holeSize(), 0.5);
    // Ten platforms have a slice of their own; the two smallest, with 2 entries and 1, share the
    // last one: 10 + 1 = 11.
    ASSERT_EQ(pie->count(), 11);
    // The window's own legend at the ring's right, a name per slice in the slices' order, as
    // plain text, beside a disc of its slice's colour.
    auto *legend = view->findChild<QWidget *>(QStringLiteral("platformLegend"));
    ASSERT_NE(legend, nullptr);
    // About 10 from the ring's outer edge, wherever the block's width puts the ring.
    const double ringRight = ring->geometry().center().x() + ring->height() * ChartModule::kRingShare / 2;
    // Half the view's height times `kRingShare` is taken as the ring's radius, measured from the
    // view's centre; the gap may be off by 3 either way.
    EXPECT_NEAR(legend->geometry().left() - ringRight, 10, 3);
    const QList<QLabel *> names = legend->findChildren<QLabel *>(QStringLiteral("legendName"));
    ASSERT_EQ(names.size(), 11);
    EXPECT_EQ(names.first()->text(), QStringLiteral("YouTube"));
    EXPECT_EQ(names.last()->text(), QStringLiteral("misc"));
    for (QLabel *name : names)
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
    const QList<QLabel *> labels = legend->findChildren<QLabel *>();
    const qsizetype firstName = labels.indexOf(names.first());
    // A disc is the label just before its name in child order, so a name at index 0 would have no
    // disc to look up.
    ASSERT_GE(firstName, 1);
    const QImage disc = labels.at(firstName - 1)->pixmap().toImage();
    // The centre pixel is compared because it lies clear of the disc's edge.
    EXPECT_EQ(disc.pixelColor(disc.width() / 2, disc.height() / 2).rgb(), pie->slices().first()->color().rgb());
    EXPECT_FALSE(ring->chart()->legend()->isVisible());
    // 78 entries: a slice is numbered above 7. Counts 12 to 8 are; misc (2 + 1) is not.
    for (int i = 0; i < 11; ++i) {
        QPieSlice *slice = pie->slices().at(i);
        // 8 of 78 is about 10.3 percent and has its label shown; 7 of 78 is about 9.0 percent and
        // has not.
        EXPECT_EQ(slice->isLabelVisible(), slice->value() > 7) << i;
    }
    EXPECT_EQ(pie->slices().last()->value(), 3);

    // Every name ends in .mp4 or .mp3; YouTube rows are yt unless mp3, the rest other.
    EXPECT_EQ(badgeNames(view), (QStringList{QStringLiteral("YT"), QStringLiteral("AUDIO"), QStringLiteral("OTHER")}));
    // The block exists but stays hidden, as this test sets no report count.
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("reportsBlock"))->isHidden());

    // Month first; the toggle switches to weeks and back.
    EXPECT_EQ(barLabels(view).value(0), QStringLiteral("2024-01"));
    EXPECT_EQ(bars(view).size(), 3);
    EXPECT_EQ(bars(view), periodCounts(view));
    QTest::mouseClick(view->timelineBlock()->weekButton(), Qt::LeftButton);
    EXPECT_TRUE(view->presenter()->showWeekly());
    const QList<NamedCount> &weeks = view->presenter()->figures().weeklyDownloads;
    EXPECT_EQ(bars(view).size(), weeks.size());
    // The months give exactly three bars, so more than three shows that the click changed the
    // chart and not just the flag.
    EXPECT_GT(bars(view).size(), 3);
    EXPECT_EQ(bars(view), periodCounts(view));
    // Only the first label is compared, since later ones depend on the room under the bars.
    EXPECT_EQ(barLabels(view).value(0), weeks.constFirst().name);
    QTest::mouseClick(view->timelineBlock()->monthButton(), Qt::LeftButton);
    EXPECT_EQ(bars(view).size(), 3);
}

TEST_F(LibraryStatsWindowTest, AnEmptyLibraryShowsZeroesAndNoData)
{
    // There is neither a log nor a library folder here. `waitLoaded` still ends, because "n/a"
    // takes the place of the placeholder when the size cannot be measured.
    startLibrary();
    LibraryStatsView *view = showStats();
    ASSERT_TRUE(waitLoaded(view));
    for (const char *label : {"downloaded or imported", "platforms", "sources", "projects"})
        EXPECT_EQ(boxValue(view, QString::fromUtf8(label)), QStringLiteral("0")) << label;
    // No library folder yet: its size cannot be measured.
    EXPECT_EQ(boxValue(view, QStringLiteral("disk usage")), QStringLiteral("n/a"));
    EXPECT_TRUE(badgeNames(view).isEmpty());
    auto *ring = view->findChild<QChartView *>(QStringLiteral("platformRing"));
    ASSERT_NE(ring, nullptr);
    // Without entries the ring still has its series, only with no slices in it.
    EXPECT_EQ(qobject_cast<QPieSeries *>(ring->chart()->series().value(0))->count(), 0);
    EXPECT_TRUE(view->findChildren<QLabel *>(QStringLiteral("legendName")).isEmpty());
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("noData")), nullptr);
    QTest::mouseClick(view->timelineBlock()->weekButton(), Qt::LeftButton);
    // The weekly figures are empty too, so the notice has to be there after the switch.
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("noData")), nullptr);
}

TEST_F(LibraryStatsWindowTest, OnePeriodIsARowAndNotAChart)
{
    // Both dates lie in March 2024 but in different weeks: the 4th is a Monday, the 20th a
    // Wednesday more than two weeks later. That makes one period by month and two by week.
    writeLog({row(QStringLiteral("2024-03-04 10:00"), QStringLiteral("a"), QStringLiteral("https://vimeo.com/1"),
                  QStringLiteral("one.mp4"), QString()),
              row(QStringLiteral("2024-03-20 10:00"), QStringLiteral("a"), QStringLiteral("https://vimeo.com/2"),
                  QStringLiteral("two.mp4"), QString())});
    startLibrary();
    LibraryStatsView *view = showStats();
    ASSERT_TRUE(waitLoaded(view));
    auto *single = view->findChild<QWidget *>(QStringLiteral("singlePeriod"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->findChild<QLabel *>(QStringLiteral("name"))->text(), QStringLiteral("2024-03"));
    EXPECT_EQ(single->findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("2"));
    EXPECT_EQ(view->findChild<QChartView *>(QStringLiteral("timelineChart")), nullptr);
    QTest::mouseClick(view->timelineBlock()->weekButton(), Qt::LeftButton);
    EXPECT_EQ(bars(view), periodCounts(view));
    // The week between the two dates has no entries and gets no bar, so there are two bars and not
    // three.
    EXPECT_EQ(bars(view).size(), 2);
}

TEST_F(LibraryStatsWindowTest, TheReportCountIsReadEachTimeTheWindowIsShown)
{
    startLibrary();
    settings().setReportsAnalyzed(1);
    LibraryStatsView *view = showStats();
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("reportsBlock"))->isHidden());
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("reportsCount"))->text(), QStringLiteral("1"));

    // Not followed while open; a new window reads it again.
    settings().setReportsAnalyzed(3);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("reportsCount"))->text(), QStringLiteral("1"));
    view->window()->close();
    // The window had to be closed first, since the count is not read again while it stays open.
    // The view is fetched anew because the old pointer belongs to the closed window.
    view = showStats();
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("reportsCount"))->text(), QStringLiteral("3"));
}

// The button asks the file manager for the folder; where nothing can show it, the window says so
// and names the folder, instead of nothing happening.
TEST_F(LibraryStatsWindowTest, TheButtonOpensTheLibraryFolderOrSaysWhereItIs)
{
    startLibrary();
    // Each pass opens a window and closes it at the end, so the opener set in one pass is not the
    // one used in the next.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        LibraryStatsView *view = showStats();
        QStringList opened;
        // Captures the locals of this pass by reference, so it may be called only while the pass
        // runs; the click below calls it before returning.
        view->presenter()->setFolderOpener([&](const QString &folder, std::function<void()> notShown) {
            opened.append(folder);
            if (!answers)
                notShown();
        });
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("openLibraryButton")), Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{homePath(QStringLiteral("library"))});
        QMessageBox *box = nullptr;
        // The click returns with the message box still open, so the box is looked for among the
        // visible top-level windows.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<QMessageBox *>(window); found && found->isVisible())
                box = found;
        }
        EXPECT_EQ(box != nullptr, !answers);
        if (box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("no file manager"));
            EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(homePath(QStringLiteral("library")))))
                << box->text().toStdString();
            // Deleted at once, or the box would still be open after the pass.
            delete box;
        }
        view->window()->close();
    }
}

TEST_F(LibraryStatsWindowTest, TheReconcileSheetIsUpWhileTheCoordinatorWantsIt)
{
    startLibrary();
    LibraryStatsView *view = showStats();
    ReconcileCoordinator &reconcile = view->presenter()->reconcile();
    EXPECT_EQ(view->reconcileSheet(), nullptr);
    reconcile.setShowSheet(true);
    // A `QPointer` turns null when the sheet is destroyed, which lets the checks below tell a
    // deleted sheet from a hidden one.
    QPointer<ReconcileSheet> sheet = view->reconcileSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("library reconcile"));
    sheet->reject();
    // Dismissing the sheet has to reach the coordinator, so that its flag and the screen agree.
    EXPECT_FALSE(reconcile.showSheet());
    // An object released with `deleteLater` lives until its DeferredDelete event is handled. The
    // event is delivered by hand here, so the pointer can be checked without returning to an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());

    reconcile.setShowSheet(true);
    sheet = view->reconcileSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    reconcile.setShowSheet(false);
    // Both outcomes are accepted: the sheet may be gone already, or hidden and still waiting for
    // its deletion.
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST_F(LibraryStatsWindowTest, AWalkEndingAfterTheWindowIsGoneChangesNothing)
{
    startLibrary();
    // Made directly, without a window, so that the test decides exactly when it is destroyed.
    auto *model = new LibraryStatsPresenter(*m_library, *m_watcher, settings());
    QPointer<LibraryStatsPresenter> watched(model);
    model->load();
    // The event loop does not run between `load` and this line, so results queued for the model
    // cannot have been delivered yet.
    delete model;
    // Both hand-overs arrive now and find no model.
    drainSharedPool();
    EXPECT_TRUE(watched.isNull());
}


TEST_F(LibraryStatsWindowTest, FiguresArrivingDuringAFillAreTheOnesShown)
{
    writeLog(twelvePlatformRows());
    startLibrary();
    LibraryStatsView *view = showStats();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitLoaded(view));

    // The second change replaces the fill the first started, before any of its stages ran or once
    // the ring's chart, or the timeline's, was built and not yet shown: every block is filled
    // once, whole.
    for (const int stagesRun : {0, 2, 7}) {
        // A new spy for each pass, made before the first signal, so it counts only the fills of
        // that pass.
        QSignalSpy filled(view, &LibraryStatsView::filled);
        // The signal is sent by hand and the figures stay as they were, so the same 78 entries and
        // three months are expected afterwards.
        Q_EMIT view->presenter()->figuresChanged();
        // Each stage waits for a timer that the one before started: a pass of the loop that fires
        // one runs one stage, since a timer started in a pass is not due within it.
        const int due = view->fillStagesDue();
        // For 0 the loop body never runs, and the second signal comes before any stage of the
        // first fill.
        while (view->fillStagesDue() > due - stagesRun)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Equality, and not just "at most", proves that no pass of the loop ran two stages.
        EXPECT_EQ(view->fillStagesDue(), due - stagesRun) << stagesRun;
        EXPECT_FALSE(view->isFilled()) << stagesRun;
        Q_EMIT view->presenter()->figuresChanged();
        ASSERT_TRUE(filled.wait(kEventLimitMs)) << stagesRun;
        EXPECT_TRUE(view->isFilled());
        // A first fill that went on beside the second could announce itself as well, making this
        // 2.
        EXPECT_EQ(filled.size(), 1) << stagesRun;
        EXPECT_EQ(boxValue(view, QStringLiteral("downloaded or imported")), QStringLiteral("78"));
        // Counting all children of that name also finds a half-built chart left behind by the
        // interrupted fill.
        EXPECT_EQ(view->findChildren<QChartView *>(QStringLiteral("platformRing")).size(), 1) << stagesRun;
        EXPECT_EQ(view->findChildren<QChartView *>(QStringLiteral("timelineChart")).size(), 1) << stagesRun;
        EXPECT_EQ(bars(view).size(), 3);
        EXPECT_EQ(barLabels(view).value(0), QStringLiteral("2024-01"));
        EXPECT_EQ(badgeNames(view).size(), view->presenter()->badges().size());
    }
}
