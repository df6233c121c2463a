/*
 * Drives the analysis screen over fake report services: synthetic drags, drops, clicks and file
 * picks go in, and the presenter's state, its signals and the fake's log of analysed paths are
 * compared with what was expected. Results arrive through the event loop, so a test waits for them
 * with qWaitFor or a signal spy, and drains the shared pool before it asserts that nothing ran.
 * Where a view is used, the presenter is created raw and handed to it, and the test never deletes
 * it. Two tests swap in an analyzer that blocks on a semaphore, which holds a run open while the
 * screen is examined.
 */
#include "FakeReportServices.h"
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportDropZone.h"
#include "ui/report/ReportResultsView.h"
#include "ui/widgets/FileDialogs.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

class ProjectAnalysisScreenTest : public TempHomeTest
{
protected:
    FakeReportServices fake;

    QStringList analysed() const
    {
        // Analyses write to the log from a worker thread, so the list is read under its mutex. The
        // returned copy is made before the lock goes out of scope.
        QMutexLocker lock(&fake.log->mutex);
        return fake.log->analysed;
    }
};

// The caller owns the returned data. Drag and drop events keep just a pointer to it, so it has to
// outlive each event it is sent with.
QMimeData *urlDrop(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Acceptance and analysis are checked apart. A movie, a pdf and a web address are accepted as
// drops yet start no run, while a drag without items is refused outright. The expected path is
// compared as a whole, so capitals in the suffix and the trailing slash of a bundle folder must
// reach the analyzer unchanged.
TEST_F(ProjectAnalysisScreenTest, TheDropZoneTakesTheFirstItemAndAnalysesOnlyTimelines)
{
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        bool accepted;
        QString analysed; // empty: nothing
    };
    // The test writes no file under this folder, so what is analysed follows from the dropped
    // addresses and not from file contents.
    const QString dir = homePath(QStringLiteral("exports"));
    const QList<Case> cases = {
        {"fcpxml in capitals", {QUrl::fromLocalFile(dir + QStringLiteral("/CUT.FCPXML"))}, true, dir + QStringLiteral("/CUT.FCPXML")},
        {"pro tools text", {QUrl::fromLocalFile(dir + QStringLiteral("/session.txt"))}, true, dir + QStringLiteral("/session.txt")},
        {"bundle folder", {QUrl::fromLocalFile(dir + QStringLiteral("/Cut.fcpxmld/"))}, true, dir + QStringLiteral("/Cut.fcpxmld/")},
        {"reaper", {QUrl::fromLocalFile(dir + QStringLiteral("/mix.rpp"))}, true, dir + QStringLiteral("/mix.rpp")},
        {"movie", {QUrl::fromLocalFile(dir + QStringLiteral("/clip.mov"))}, true, {}},
        {"pdf", {QUrl::fromLocalFile(dir + QStringLiteral("/brief.pdf"))}, true, {}},
        {"web address", {QUrl(QStringLiteral("https://example.com/cut.xml"))}, true, {}},
        {"first of three",
         {QUrl::fromLocalFile(dir + QStringLiteral("/a.xml")), QUrl::fromLocalFile(dir + QStringLiteral("/b.xml")), QUrl::fromLocalFile(dir + QStringLiteral("/c.rpp"))},
         true,
         dir + QStringLiteral("/a.xml")},
        {"no items", {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
        ProjectAnalysisView view(model);
        view.show();
        // The log is shared by the cases while the presenter is new for each. Without the clear,
        // the second case would find CUT.FCPXML and session.txt instead of one path.
        fake.log->analysed.clear();
        std::unique_ptr<QMimeData> data(urlDrop(c.urls));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the accepted flag and the drag state can be
        // read straight away. The drop below reuses the same data, as a real drag would.
        QApplication::sendEvent(view.dropZone(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(model->isDragOver(), c.accepted);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        // The drag state must end with the drop in every case, whether or not the item led to an
        // analysis.
        EXPECT_FALSE(model->isDragOver());
        if (c.analysed.isEmpty()) {
            drainSharedPool(); // an analysis would have handed its result over by now
            EXPECT_TRUE(analysed().isEmpty());
            EXPECT_FALSE(model->hasAnalyzed());
            EXPECT_FALSE(model->isAnalyzing());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
            // The comparison covers the whole list: in the case with three items, a run for b.xml
            // or c.rpp after a.xml would fail here too.
            EXPECT_EQ(analysed(), QStringList{c.analysed});
        }
    }
}

// The map is expected for a demo start at onboarding step 2 with a report step of 0 or 6. Report
// step 7, the onboarding steps 1 and 3, and a start outside the demo all give the detailed report.
// The cases at 6 and 7 pin the edge between the two.
TEST_F(ProjectAnalysisScreenTest, TheFirstAppearanceAnalysesTheInitialFileOnceAndOpensTheTourOnTheMap)
{
    struct Case
    {
        bool fromDemo;
        int step;
        int reportStep;
        ProjectAnalysis::ReportFormat format;
    };
    using ProjectAnalysis::ReportFormat;
    const QList<Case> cases = {
        {true, 2, 0, ReportFormat::TimelineMap}, {true, 2, 6, ReportFormat::TimelineMap},
        {true, 2, 7, ReportFormat::Detailed},    {true, 3, 0, ReportFormat::Detailed},
        {true, 1, 0, ReportFormat::Detailed},    {false, 2, 0, ReportFormat::Detailed},
    };
    const QString timeline = homePath(QStringLiteral("demo.fcpxml"));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("demo %1, step %2, report step %3").arg(c.fromDemo).arg(c.step).arg(c.reportStep).toStdString());
        // Both steps are stored before the presenter is built, so they are in place whether it
        // reads them at construction or when the view first shows.
        settings().setOnboardingStep(c.step);
        settings().setOnboardingReportStep(c.reportStep);
        fake.log->analysed.clear();
        auto *model = new ProjectAnalysisPresenter(timeline, c.fromDemo, library(), settings(), DiagnosticsManager::shared(), fake.services());
        ProjectAnalysisView view(model);
        // Building the presenter and the view must not start the run; showing the view does.
        EXPECT_TRUE(analysed().isEmpty());
        view.show();
        EXPECT_EQ(model->format(), c.format);
        // Nothing shows before the queued hand-over.
        EXPECT_FALSE(model->hasAnalyzed());
        // The event loop has not been run since show(), so even a worker that has already finished
        // cannot have delivered its result. The screen must still be on its drop page in the
        // running state.
        EXPECT_TRUE(model->isAnalyzing());
        EXPECT_TRUE(view.dropZone()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
        EXPECT_TRUE(view.resultsView()->isVisible());
        // A second appearance must not analyse the file again. The drain gives a wrongly started
        // second run time to reach the log, which must still hold the path once.
        view.hide();
        view.show();
        drainSharedPool();
        EXPECT_EQ(analysed(), QStringList{timeline});
    }
}

// The first drop is held inside the analyzer while the second one finishes. The late result of the
// first must then change neither the name on screen, nor the number of result signals, nor the
// count of analysed reports.
TEST_F(ProjectAnalysisScreenTest, ALaterDropSupersedesARunningAnalysis)
{
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    // The semaphore is shared with the analyzer's closure, so it stays alive for as long as a run
    // may still be waiting on it.
    auto release = std::make_shared<QSemaphore>();
    // The fake's own function is kept and called by the replacement, so the log and the fake
    // result work as in the other tests.
    auto analyse = fake.services().analyzeFile;
    model->setAnalyzerForTesting([release, analyse](const QString &path, const AnalysisContext &context) {
        if (path.endsWith(QStringLiteral("slow.xml")))
            release->acquire();
        return analyse(path, context);
    });
    ProjectAnalysisView view(model);
    view.show();
    QSignalSpy results(model, &ProjectAnalysisPresenter::resultChanged);
    // Both drops go out without a turn of the event loop between them. The run for quick.xml has
    // to proceed while slow.xml still blocks, or the wait below times out.
    for (const char *name : {"slow.xml", "quick.xml"}) {
        std::unique_ptr<QMimeData> data(urlDrop({QUrl::fromLocalFile(homePath(QString::fromLatin1(name)))}));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &drop);
    }
    // The wait counts emissions from its own start. A queued result cannot have been missed, since
    // the event loop has not run since the drops.
    ASSERT_TRUE(results.wait(kEventLimitMs));
    EXPECT_EQ(model->timelineName(), QStringLiteral("quick.xml"));
    // The slow run is let go after the quick result has been checked. Releasing it earlier would
    // leave the order of the two results to chance.
    release->release();
    drainSharedPool(); // the superseded run has ended and handed over whatever it would
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(model->timelineName(), QStringLiteral("quick.xml"));
    EXPECT_EQ(settings().reportsAnalyzed(), 1);
}

// Separates what a reset clears from what it keeps. Names, main sources, stock sources and the
// file total go; audio sources, unidentified files, volumes, frame rate, parse time and the chosen
// format, style and filter stay.
TEST_F(ProjectAnalysisScreenTest, AnalyzeAnotherProjectResetsOnlyTheScreensOwnFields)
{
    fake.result.projectName = QStringLiteral("Doc Cut");
    fake.result.totalFiles = 9;
    fake.result.sources = {matchedSource(QStringLiteral("a.mp4"), QStringLiteral("aaaaaaaaaaa"))};
    fake.result.audioSources = {matchedSource(QStringLiteral("b.mp3"))};
    fake.result.stockSources = {matchedSource(QStringLiteral("c.mov"))};
    fake.result.unidentifiedFiles = {QStringLiteral("d.mov")};
    fake.result.disconnectedVolumes = {QStringLiteral("Media")};
    fake.result.fps = 0; // frames longer than a second
    fake.result.parseTimeMs = 42;
    ProjectAnalysisPresenter model(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    model.setFormat(ProjectAnalysis::ReportFormat::Citations);
    model.setCitationStyle(ProjectAnalysis::CitationStyle::Apa);
    model.setConfidenceFilter(ProjectAnalysis::ConfidenceFilter::Exact);
    model.analyzeFile(homePath(QStringLiteral("cut.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasAnalyzed(); }, kEventLimitMs));
    // The fake result's rate of 0 must come out of the model as 24, and the same 24 is expected
    // after the reset.
    EXPECT_EQ(model.fps(), 24);

    // The spy is attached after the first analysis has been delivered, so the single signal it
    // counts belongs to the reset.
    QSignalSpy changed(&model, &ProjectAnalysisPresenter::resultChanged);
    model.analyzeAnotherProject();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.hasAnalyzed());
    EXPECT_TRUE(model.sources().isEmpty());
    EXPECT_TRUE(model.stockSources().isEmpty());
    EXPECT_TRUE(model.projectName().isEmpty());
    EXPECT_TRUE(model.timelineName().isEmpty());
    EXPECT_EQ(model.totalFiles(), 0);
    // Clearing the whole result in one go would fail from here on, since these values still come
    // from the analysed file.
    EXPECT_EQ(model.audioSources().size(), 1);
    EXPECT_EQ(model.unidentifiedFiles(), QStringList{QStringLiteral("d.mov")});
    EXPECT_EQ(model.disconnectedVolumes(), QStringList{QStringLiteral("Media")});
    EXPECT_EQ(model.fps(), 24);
    EXPECT_EQ(model.parseTimeMs(), 42);
    EXPECT_EQ(model.format(), ProjectAnalysis::ReportFormat::Citations);
    EXPECT_EQ(model.citationStyle(), ProjectAnalysis::CitationStyle::Apa);
    EXPECT_EQ(model.confidenceFilter(), ProjectAnalysis::ConfidenceFilter::Exact);
}

TEST_F(ProjectAnalysisScreenTest, PickingAFileAnalysesItAndACancelledPickChangesNothing)
{
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    ProjectAnalysisView view(model);
    view.show();
    auto *choose = view.dropZone()->findChild<QPushButton *>(QStringLiteral("chooseFile"));
    ASSERT_NE(choose, nullptr);

    FileDialogs::setNextAnswerForTesting(std::nullopt);
    choose->click();
    drainSharedPool();
    EXPECT_TRUE(analysed().isEmpty());
    EXPECT_FALSE(model->hasAnalyzed());
    // Shows that the dialog was really asked for. Without this, a button that did nothing would
    // pass the cancelled case as well.
    EXPECT_TRUE(FileDialogs::lastAskedForTesting().nameFilter.contains(QStringLiteral("*.fcpxml")));

    // A file picked inside a bundle is analysed under its own path and is not shortened to the
    // bundle folder.
    const QString info = homePath(QStringLiteral("Cut.fcpxmld/Info.fcpxml"));
    FileDialogs::setNextAnswerForTesting(info);
    choose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
    EXPECT_EQ(analysed(), QStringList{info});
}

// The view is never shown here: click() needs an enabled button, not a visible one.
TEST_F(ProjectAnalysisScreenTest, TheHelpLinkAsksForTheHelpWindow)
{
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    ProjectAnalysisView view(model);
    QSignalSpy help(model, &ProjectAnalysisPresenter::helpRequested);
    auto *link = view.dropZone()->findChild<QPushButton *>(QStringLiteral("helpLink"));
    ASSERT_NE(link, nullptr);
    link->click();
    EXPECT_EQ(help.count(), 1);
}

} // namespace

namespace {

// Whether `control` shows whole within the drop page's visible part, without scrolling.
bool inView(const QWidget *control, const QWidget *page)
{
    // mapTo needs the page to be an ancestor of the control. isVisible() alone is not enough,
    // because a control scrolled out of sight still reports true. On a page 340 high, a button 30
    // high placed at y 320 would end at 350 and fail the containment.
    const QRect shown(control->mapTo(page, QPoint(0, 0)), control->size());
    return control->isVisible() && page->rect().contains(shown);
}

} // namespace

// Checks the button when idle and the cancel control during a run at the same two sizes, 600 by
// 340 and 750 by 420. The analyzer blocks on the semaphore, so the run cannot end while the cancel
// control is being measured.
TEST_F(ProjectAnalysisScreenTest, TheButtonAndARunsCancelStayInViewAtTheLeastSizes)
{
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), fake.services());
    auto release = std::make_shared<QSemaphore>();
    auto analyse = fake.services().analyzeFile;
    model->setAnalyzerForTesting([release, analyse](const QString &path, const AnalysisContext &context) {
        release->acquire();
        return analyse(path, context);
    });
    ProjectAnalysisView view(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *page = view.findChild<QWidget *>(QStringLiteral("dropZonePage"));
    ASSERT_NE(page, nullptr);
    auto *choose = view.findChild<QPushButton *>(QStringLiteral("chooseFile"));
    auto *cancel = view.findChild<QPushButton *>(QStringLiteral("cancelAnalysis"));
    ASSERT_TRUE(choose && cancel);
    // The history window's least size, and its first size less its tab bar.
    for (const QSize size : {QSize(600, 400 - 60), QSize(750, 480 - 60)}) {
        view.resize(size);
        // Layout work after a resize is partly posted as events; without this the old geometry
        // could be measured.
        QApplication::processEvents();
        EXPECT_TRUE(inView(choose, page)) << size.width() << "x" << size.height();
    }
    std::unique_ptr<QMimeData> data(urlDrop({QUrl::fromLocalFile(homePath(QStringLiteral("cut.fcpxml")))}));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.dropZone(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.dropZone(), &drop);
    ASSERT_TRUE(model->isAnalyzing());
    for (const QSize size : {QSize(600, 400 - 60), QSize(750, 480 - 60)}) {
        view.resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(inView(cancel, page)) << "during a run, at " << size.width() << "x" << size.height();
    }
    // The spy is attached before the run is released, so its signal cannot be missed. Waiting for
    // it lets the worker deliver before the view is destroyed.
    QSignalSpy results(model, &ProjectAnalysisPresenter::resultChanged);
    release->release();
    ASSERT_TRUE(results.wait(kEventLimitMs));
}
