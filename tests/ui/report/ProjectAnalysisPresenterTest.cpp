/*
 * Runs the presenter mostly with the real timeline analysis, on small files in a temporary home.
 * analyzeFile() starts a run on the shared thread pool and returns at once; the outcome comes back
 * on the GUI thread as resultChanged, for failures too. Tests wait for that signal, then drain the
 * pool where they must show that nothing more arrives. Runs that give a report raise a counter in
 * the settings, which tells whether a result was really taken.
 */
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "core/support/DemoProject.h"
#include "core/timeline/TimelineAnalysis.h"
#include "FakeReportServices.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace {

class ProjectAnalysisPresenterTest : public TempHomeTest
{
protected:
    // Writes a minimal timeline and returns its path: one sequence at 30 frames per second with
    // one clip of nine frames. `fileName` goes into the XML as it is, so it must hold no markup
    // characters. No library row matches it, so it comes back as an unidentified file.
    QString timeline(const QString &name, const QString &fileName)
    {
        return writeFile(name, QStringLiteral("<xmeml><sequence><rate><timebase>30</timebase></rate>"
                                              "<clipitem><start>0</start><end>9</end><file id=\"f\"><name>%1</name>"
                                              "</file></clipitem></sequence></xmeml>")
                                   .arg(fileName)
                                   .toUtf8());
    }
};

TEST_F(ProjectAnalysisPresenterTest, StartsEmpty)
{
    // With an empty path there is no timeline to run, so the values below are the defaults.
    ProjectAnalysisPresenter model(QString(), true, library(), settings(), DiagnosticsManager::shared());
    EXPECT_TRUE(model.fromDemo());
    EXPECT_TRUE(model.projectName().isEmpty() && model.timelineName().isEmpty());
    EXPECT_EQ(model.totalFiles(), 0);
    EXPECT_TRUE(model.sources().isEmpty() && model.audioSources().isEmpty() && model.stockSources().isEmpty());
    EXPECT_TRUE(model.unidentifiedFiles().isEmpty() && model.disconnectedVolumes().isEmpty());
    // The default before a run; the timelines written here give 30, so the two can be told apart.
    EXPECT_EQ(model.fps(), 24);
    EXPECT_EQ(model.parseTimeMs(), 0);
    EXPECT_FALSE(model.hasAnalyzed());
    EXPECT_TRUE(model.readError().isEmpty());
    EXPECT_EQ(model.format(), ProjectAnalysis::ReportFormat::Detailed);
    EXPECT_EQ(model.citationStyle(), ProjectAnalysis::CitationStyle::Mla);
    EXPECT_EQ(model.confidenceFilter(), ProjectAnalysis::ConfidenceFilter::All);
    EXPECT_EQ(ProjectAnalysisPresenter::audioFileExts(),
              (QSet<QString>{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("m4a"), QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("wma"), QStringLiteral("opus")}));
}

TEST_F(ProjectAnalysisPresenterTest, AResultArrivesOnceOnTheGuiThreadAndIsCounted)
{
    Defaults &defaults = settings();
    // The counter's key is absent at first, so the 1 at the end comes from this run.
    ASSERT_FALSE(defaults.contains(Defaults::Key::ReportsAnalyzed));
    ProjectAnalysisPresenter model(QString(), false, library(), defaults, DiagnosticsManager::shared());
    QList<bool> onGuiThread;
    // A direct connection runs the lambda on the thread that emits. A queued one would move it to
    // the GUI thread and hide a signal sent from a worker.
    QObject::connect(&model, &ProjectAnalysisPresenter::resultChanged, &model,
                     [&] { onGuiThread << (QThread::currentThread() == qApp->thread()); }, Qt::DirectConnection);
    model.analyzeFile(timeline(QStringLiteral("cut.xml"), QStringLiteral("a.mov")));
    EXPECT_TRUE(model.isAnalyzing());
    ASSERT_TRUE(waitFor([&] { return !onGuiThread.isEmpty(); }));
    drainSharedPool(); // a second hand-over would have arrived by now
    // One entry shows that the result came once, and its value that it came on the GUI thread.
    EXPECT_EQ(onGuiThread, QList<bool>{true});
    EXPECT_FALSE(model.isAnalyzing());
    EXPECT_TRUE(model.hasAnalyzed());
    EXPECT_EQ(model.unidentifiedFiles(), QStringList{QStringLiteral("a.mov")});
    EXPECT_TRUE(model.readError().isEmpty());
    EXPECT_EQ(defaults.reportsAnalyzed(), 1);
}

// A file in no format a reader knows says so and what to export instead; it gives no report to
// save and is not counted, and neither is a document that breaks off before its first file.
TEST_F(ProjectAnalysisPresenterTest, AFileThatGivesNoTimelineGivesNoReport)
{
    const struct
    {
        const char *name;
        // The first case gives its length, as the conversion from a literal would stop at the
        // first zero byte: 8 bytes and 4 zeros make 12.
        QByteArray contents;
        // Empty where the wording is left to the reader of the format; the test then asks just for
        // some message.
        QString error;
    } cases[] = {
        {"cut.aaf", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12),
         QStringLiteral("AAF isn't supported: export FCP XML, Premiere XML, a REAPER project or Pro Tools text")},
        {"notes.txt", "no timeline here\n",
         QStringLiteral("TXT isn't supported: export FCP XML, Premiere XML, a REAPER project or Pro Tools text")},
        {"cut", "{\"clips\": []}",
         QStringLiteral("This file isn't supported: export FCP XML, Premiere XML, a REAPER project or Pro Tools text")},
        {"broken.xml", "<xmeml><sequence", QString()},
    };
    Defaults &defaults = settings();
    for (const auto &c : cases) {
        // A new model for each case keeps an earlier error from passing for this one. The settings
        // are shared, so the counter must stay at 0 throughout.
        ProjectAnalysisPresenter model(QString(), false, library(), defaults, DiagnosticsManager::shared());
        QSignalSpy results(&model, &ProjectAnalysisPresenter::resultChanged);
        model.analyzeFile(writeFile(QString::fromUtf8(c.name), c.contents));
        ASSERT_TRUE(results.wait(kEventLimitMs)) << c.name;
        if (c.error.isEmpty())
            EXPECT_FALSE(model.readError().isEmpty()) << c.name;
        else
            EXPECT_EQ(model.readError(), c.error) << c.name;
        EXPECT_FALSE(model.hasAnalyzed()) << c.name;
        EXPECT_EQ(defaults.reportsAnalyzed(), 0) << c.name;
    }
}

TEST_F(ProjectAnalysisPresenterTest, ANewRunSupersedesTheRunningOne)
{
    ProjectAnalysisPresenter model(QString(), false, library(), settings(), DiagnosticsManager::shared());
    QSignalSpy results(&model, &ProjectAnalysisPresenter::resultChanged);
    const QString first = timeline(QStringLiteral("first.xml"), QStringLiteral("first.mov"));
    const QString second = timeline(QStringLiteral("second.xml"), QStringLiteral("second.mov"));
    model.analyzeFile(first);
    // No events are processed between the two calls, so even a first run that has already finished
    // cannot hand over before it is superseded.
    model.analyzeFile(second);
    ASSERT_TRUE(results.wait(kEventLimitMs));
    drainSharedPool(); // the superseded run has ended and handed over whatever it would
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(model.timelineName(), QStringLiteral("second.xml"));
    EXPECT_EQ(model.unidentifiedFiles(), QStringList{QStringLiteral("second.mov")});
    // Read from the file's timebase, as the default is 24.
    EXPECT_EQ(model.fps(), 30);
    EXPECT_EQ(settings().reportsAnalyzed(), 1);
}

TEST_F(ProjectAnalysisPresenterTest, AModelGoneBeforeItsResultTakesNothing)
{
    // On the heap, so that it can be destroyed while its run is still under way.
    auto *model = new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared());
    model->analyzeFile(timeline(QStringLiteral("cut.xml"), QStringLiteral("a.mov")));
    delete model;
    // Lets the run finish with its model gone. A hand-over that still took place would have
    // written the counter.
    drainSharedPool();
    EXPECT_FALSE(settings().contains(Defaults::Key::ReportsAnalyzed));
}

TEST_F(ProjectAnalysisPresenterTest, TheDemoTimelineShowsItsSourcesInAppearanceOrder)
{
    const auto demo = DemoProject::writeFCPXML();
    ASSERT_TRUE(demo.has_value());
    auto *model = new ProjectAnalysisPresenter(demo->toLocalFile(), true, library(), settings(), DiagnosticsManager::shared());
    ProjectAnalysisView screen(model);
    // Connected before the screen is shown, because showing it is what starts the demo's analysis.
    QSignalSpy results(model, &ProjectAnalysisPresenter::resultChanged);
    screen.show();
    ASSERT_TRUE(results.wait(kEventLimitMs));
    EXPECT_TRUE(model->readError().isEmpty());
    EXPECT_EQ(model->timelineName(), QStringLiteral("Demo Timeline (Corvantis_demo_timeline.fcpxml)"));
    EXPECT_EQ(model->fps(), 25);
    EXPECT_EQ(model->totalFiles(), 8);
    QStringList ids;
    for (const MatchedSource &source : model->sources())
        ids << source.videoId;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Rt3uV8sK2pL"), QStringLiteral("Zq3vX9aK5m1"), QStringLiteral("mN7pQ3rT9xL"), QStringLiteral("k8YpL2wR4jE"), QStringLiteral("pR4sK8wL2nV")}));
    ASSERT_EQ(model->stockSources().size(), 1);
    EXPECT_EQ(model->stockSources().first().displayName, QStringLiteral("Getty Images"));
    EXPECT_EQ(model->unidentifiedFiles(), QStringList{QStringLiteral("interview_broll_raw.mp4")});
    EXPECT_TRUE(model->disconnectedVolumes().isEmpty());
    // The report text is built after the result has arrived, so the body can still be empty at
    // this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.resultsView()->bodyText().isEmpty(); }, kEventLimitMs));
    EXPECT_TRUE(screen.resultsView()->bodyText().contains(QStringLiteral("interview_broll_raw.mp4")));
}

// After the demo, "analyze another project" and a chosen timeline (here the demo's own file) are
// checked against the real library, which holds none of the demo's rows.
TEST_F(ProjectAnalysisPresenterTest, AChosenTimelineIsCheckedAgainstTheRealLibrary)
{
    const auto demo = DemoProject::writeFCPXML();
    ASSERT_TRUE(demo.has_value());
    ProjectAnalysisPresenter model(demo->toLocalFile(), true, library(), settings(), DiagnosticsManager::shared());
    // Shared with the analyzer, which the model keeps and runs on a pool thread. The two runs
    // follow one another, and the list is read after the second has handed over.
    auto demoRuns = std::make_shared<QList<bool>>();
    model.setAnalyzerForTesting([demoRuns](const QString &path, const AnalysisContext &context) {
        // True if the flag or the rows of the demo reach the run, so a later false rules out both.
        demoRuns->append(context.fromDemo || !context.demoRows.isEmpty()); // before the run hands over
        return TimelineAnalysis::analyzeFile(path, context);
    });
    QSignalSpy results(&model, &ProjectAnalysisPresenter::resultChanged);
    // Stands in for showing a screen and starts the run on the path given to the constructor.
    model.appeared();
    ASSERT_TRUE(results.wait(kEventLimitMs));
    EXPECT_TRUE(model.reportState().fromDemo);
    ASSERT_FALSE(model.sources().isEmpty());
    EXPECT_EQ(model.sources().first().label, QStringLiteral("demo"));

    model.analyzeAnotherProject();
    model.analyzeFile(demo->toLocalFile());
    ASSERT_TRUE(results.wait(kEventLimitMs));
    // The same file was read twice: first as the demo, then as a chosen timeline with nothing of
    // the demo in its context.
    EXPECT_EQ(*demoRuns, (QList<bool>{true, false}));
    EXPECT_FALSE(model.reportState().fromDemo);
    for (const MatchedSource &source : model.sources())
        EXPECT_TRUE(source.label.isEmpty()) << source.filename.toStdString();
}

// A run shows that it runs: the last error goes at once, the steps of identification arrive, and
// a cancelled run leaves the screen as it was.
TEST_F(ProjectAnalysisPresenterTest, ARunShowsItsProgressAndCanBeCancelled)
{
    ProjectAnalysisPresenter model(QString(), false, library(), settings(), DiagnosticsManager::shared());
    QSignalSpy results(&model, &ProjectAnalysisPresenter::resultChanged);
    // Leaves an error behind for the next run to clear.
    model.analyzeFile(writeFile(QStringLiteral("notes.txt"), "no timeline here\n"));
    ASSERT_TRUE(results.wait(kEventLimitMs));
    ASSERT_FALSE(model.readError().isEmpty());

    // Written by the test and read by the worker, hence atomic. Shared ownership keeps it alive
    // for as long as the analyzer holds it.
    auto release = std::make_shared<std::atomic_bool>(false);
    model.setAnalyzerForTesting([release](const QString &path, const AnalysisContext &context) {
        context.reportProgress(0, 3);
        context.reportProgress(1, 3);
        // Holds the run open so that its progress can be seen and the cancel arrives in the
        // middle. It ends on release or when the context reports a stop.
        while (!release->load() && !context.stopped())
            QThread::msleep(5);
        return TimelineAnalysis::analyzeFile(path, context);
    });
    QSignalSpy steps(&model, &ProjectAnalysisPresenter::progressChanged);
    model.analyzeFile(timeline(QStringLiteral("cut.xml"), QStringLiteral("a.mov")));
    EXPECT_TRUE(model.isAnalyzing());
    // Checked before events are processed, so it is the start of the run that clears the error and
    // not its result.
    EXPECT_TRUE(model.readError().isEmpty());
    // Steps are reported on the worker and reach the model through the event loop. Of the two
    // reports, 0 of 3 and 1 of 3, the later one is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.progressDone() == 1; }, kEventLimitMs));
    EXPECT_EQ(model.progressTotal(), 3);

    model.cancelAnalysis();
    // Cancelling takes effect at once for the screen, though the worker may still be running.
    EXPECT_FALSE(model.isAnalyzing());
    EXPECT_EQ(model.progressTotal(), 0);
    // Makes sure that the worker leaves its loop, so that draining the pool can end.
    release->store(true);
    drainSharedPool(); // the cancelled run has ended
    // The one result is that of notes.txt.
    EXPECT_EQ(results.count(), 1); // the cancelled run hands nothing over
    EXPECT_FALSE(model.isAnalyzing());
}

} // namespace
