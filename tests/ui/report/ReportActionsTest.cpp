/*
 * Covers what can be done with a finished report: copying, saving, exporting an overlay, and when
 * each of these is offered. A fixture result with two main sources, one audio and one stock source
 * runs through the presenter. The clipboard, the written files, the remembered folder and the
 * fake's log are then compared with it. Texts and files are produced off the GUI thread, so tests
 * wait for a visible effect before comparing. File dialogs are answered in advance, so each answer
 * is set before the action that asks for it.
 */
#include "FakeReportServices.h"
#include "TempHome.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportResultsView.h"
#include "ui/widgets/FileDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using ProjectAnalysis::ReportFormat;

class ReportActionsTest : public TempHomeTest
{
protected:
    FakeReportServices fake;

    // The base set-up comes first, then the result that later tests count on. Of the two main
    // sources only the first has an address, and its title goes beyond ASCII so that copied and
    // saved text can be checked for its encoding. The audio source has no address either, which
    // makes two untagged sources. The rate of 25 is looked for again in the exports.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        fake.result.projectName = QStringLiteral("Doc Cut");
        fake.result.totalFiles = 4;
        MatchedSource cafe = matchedSource(QStringLiteral("café.mp4"), QStringLiteral("aaaaaaaaaaa"),
                                           QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa"));
        cafe.fullTitle = QStringLiteral("Café in Zürich — 東京 at night");
        fake.result.sources = {cafe, matchedSource(QStringLiteral("untagged.mp4"))};
        fake.result.audioSources = {matchedSource(QStringLiteral("song.mp3"), QStringLiteral("bbbbbbbbbbb"))};
        fake.result.stockSources = {matchedSource(QStringLiteral("getty_123.mov"))};
        fake.result.fps = 25;
    }

    // A model over the fake result, analysed and with its first report text built.
    std::unique_ptr<ProjectAnalysisPresenter> analysed(ProjectAnalysisPresenter::Services services)
    {
        auto model = std::make_unique<ProjectAnalysisPresenter>(QString(), false, library(), settings(), DiagnosticsManager::shared(), std::move(services));
        model->analyzeFile(homePath(QStringLiteral("cut.xml")));
        // Waits for the text and not just for the analysis, because the text is built afterwards
        // on a worker. EXPECT is used since a gtest ASSERT needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->reportText().isEmpty(); }, kEventLimitMs));
        return model;
    }
    std::unique_ptr<ProjectAnalysisPresenter> analysed() { return analysed(fake.services()); }

    // Counts report texts built on the GUI thread. Tests expect 0, since a build there would stall
    // the window.
    int buildsOnGuiThread() const
    {
        QMutexLocker lock(&fake.log->mutex);
        return fake.log->buildsOnGuiThread;
    }
};

// The first half switches the format on one analysed model and compares the presenter with the
// buttons. The second half analyses a new result for each mix of sources.
TEST_F(ReportActionsTest, ActionsAreAvailableAsTheFormatAndTheSourcesAllow)
{
    auto model = analysed();
    struct FormatCase
    {
        ReportFormat format;
        bool copy;
        bool save;
    };
    const QList<FormatCase> formats = {
        {ReportFormat::Detailed, true, true}, {ReportFormat::Compact, true, true},
        {ReportFormat::Csv, false, true},     {ReportFormat::Html, false, true},
        {ReportFormat::Citations, true, true}, {ReportFormat::TimelineMap, false, false},
    };
    // The view takes over the presenter, which leaves model null, so the presenter is fetched back
    // from the view. The owner below deletes the view at the end.
    auto *view = new ProjectAnalysisView(model.release());
    ProjectAnalysisPresenter *shown = view->presenter();
    std::unique_ptr<ProjectAnalysisView> owner(view);
    for (const FormatCase &c : formats) {
        SCOPED_TRACE(ProjectAnalysis::toString(c.format).toStdString());
        // No event loop runs between the switch and the checks, so the buttons have to follow the
        // format at once.
        shown->setFormat(c.format);
        EXPECT_EQ(shown->canCopy(), c.copy);
        EXPECT_EQ(shown->canSave(), c.save);
        EXPECT_EQ(view->resultsView()->copyButton()->isEnabled(), c.copy);
        EXPECT_EQ(view->resultsView()->saveButton()->isEnabled(), c.save);
    }

    struct SourceCase
    {
        const char *name;
        bool sources;
        bool audio;
        bool stock;
        bool url; // on the one source present
        bool verify;
        bool exportable;
    };
    // An address on a main or an audio source makes link checking available. Export needs a main
    // or a stock source, and audio alone is not enough even when it has an address.
    const QList<SourceCase> sources = {
        {"nothing", false, false, false, false, false, false},
        {"only audio, with an address", false, true, false, true, true, false},
        {"only audio, no address", false, true, false, false, false, false},
        {"only stock", false, false, true, false, false, true},
        {"a source", true, false, false, false, false, true},
        {"a source with an address", true, false, false, true, true, true},
    };
    for (const SourceCase &c : sources) {
        SCOPED_TRACE(c.name);
        // Each case has its own fake, so the sources set up by the fixture do not mix in.
        FakeReportServices one;
        const MatchedSource source = matchedSource(QStringLiteral("x.mp4"), {},
                                                   c.url ? QStringLiteral("https://example.com/x") : QString());
        if (c.sources)
            one.result.sources = {source};
        if (c.audio)
            one.result.audioSources = {source};
        if (c.stock)
            one.result.stockSources = {source};
        ProjectAnalysisPresenter model(QString(), false, library(), settings(), DiagnosticsManager::shared(), one.services());
        model.analyzeFile(homePath(QStringLiteral("cut.xml")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasAnalyzed(); }, kEventLimitMs));
        EXPECT_EQ(model.canVerifyLinks(), c.verify);
        EXPECT_EQ(model.canExport(), c.exportable);
    }
}

TEST_F(ReportActionsTest, TheResultsViewShowsCountsBandAndOptionalRows)
{
    auto *view = new ProjectAnalysisView(analysed().release());
    std::unique_ptr<ProjectAnalysisView> owner(view);
    view->show();
    ProjectAnalysisPresenter *model = view->presenter();
    // The audio and the stock source are counted apart, so the total of main sources stays at 2
    // although four sources were matched.
    EXPECT_EQ(model->countsLine(), QStringLiteral("2 sources found out of 4 files, 1 audio, 1 stock"));
    // The untagged: the main source without an address and the audio source.
    EXPECT_EQ(model->untaggedSources().size(), 2);
    EXPECT_TRUE(view->resultsView()->untaggedBand()->isVisible());
    EXPECT_EQ(model->untaggedBandText(),
              QStringLiteral("2 matched sources have no source URL or rights info — add via history if needed"));
    model->setFormat(ReportFormat::Csv);
    EXPECT_EQ(view->resultsView()->currentBody()->findChild<QWidget *>(QStringLiteral("reportBody")), nullptr)
        << "csv shows its slot, not the text";
}

TEST_F(ReportActionsTest, ASecondCopyWithinTheDelayIsClearedByTheFirstOnesTimer)
{
    ProjectAnalysisPresenter::Services services = fake.services();
    // The first copy's confirmation lasts three seconds, which leaves ample room for the second
    // copy to fall within it.
    services.copiedMs = 3000;
    auto model = analysed(std::move(services));
    model->copyToClipboard();
    // A second copy right after the first, within its delay, with a delay of its own that outlasts
    // the wait: only the first copy's timer can clear the confirmation.
    model->setCopiedDuration(std::chrono::hours(1));
    model->copyToClipboard();
    // The confirmation is waited for because the copy completes after the call returns. It must be
    // seen on before it is seen off, or the second wait would pass at once.
    ASSERT_TRUE(waitFor([&] { return model->copied(); }));
    ASSERT_TRUE(waitFor([&] { return !model->copied(); }));
    // The timer takes back the confirmation alone; the copied text stays on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model->reportText());
    EXPECT_EQ(buildsOnGuiThread(), 0);
}

// Follows one text through copy and save, then checks that the folder of that save is offered by
// the next dialog, even when that dialog belongs to an export.
TEST_F(ReportActionsTest, ASavedReportHoldsTheCopiedTextAndRemembersItsFolder)
{
    auto model = analysed();
    model->setProjectName(QStringLiteral("Zürich cut"));
    // The text is rebuilt on a worker; the rebuild that holds the name is the one awaited.
    ASSERT_TRUE(waitFor([&] { return model->reportText().contains(QStringLiteral("Zürich cut")); }));
    model->setFormat(ReportFormat::Compact);

    model->copyToClipboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->copied(); }, kEventLimitMs));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("東京")));

    const QString target = homePath(QStringLiteral("reports/out.txt"));
    // The folder is created beforehand, so that the save can succeed.
    QDir().mkpath(homePath(QStringLiteral("reports")));
    FileDialogs::setNextAnswerForTesting(target);
    model->saveToFile();
    // The name carries a fixed date and time, so the moment must come from the fake services and
    // not from the system clock.
    EXPECT_EQ(FileDialogs::lastAskedForTesting().proposedName,
              QStringLiteral("CvxSourceReport-compact-Zürich cut-2024-03-08-1422.txt"));
    // Nothing has been saved in this home yet, so the first dialog gets no folder.
    EXPECT_TRUE(FileDialogs::lastAskedForTesting().directory.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, kEventLimitMs));
    // The file must match the clipboard byte for byte in UTF-8, with no byte order mark or changed
    // line ends.
    EXPECT_EQ(readFile(target), copied.toUtf8());
    EXPECT_EQ(settings().lastReportSaveDir(), homePath(QStringLiteral("reports")));

    // The next dialog opens there; a cancelled one changes nothing.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    model->exportFCPXML();
    drainSharedPool();
    EXPECT_EQ(FileDialogs::lastAskedForTesting().directory, homePath(QStringLiteral("reports")));
    EXPECT_EQ(settings().lastReportSaveDir(), homePath(QStringLiteral("reports")));

    // The map is not saved: no dialog at all.
    model->setFormat(ReportFormat::TimelineMap);
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    // A direct request leaves a known filter in the dialog record. If saving the map opened a
    // dialog, its own filter would replace the marker.
    FileDialogs::chooseFile(nullptr, QStringLiteral("marker"), [](const QString &) {});
    model->saveToFile();
    EXPECT_EQ(FileDialogs::lastAskedForTesting().nameFilter, QStringLiteral("marker"));
    EXPECT_EQ(buildsOnGuiThread(), 0);
}

// The folder is remembered once a file has been chosen, not once the write has worked. A failed
// save therefore changes it and also warns, while a cancelled one does neither.
TEST_F(ReportActionsTest, AFailedSaveRemembersTheFolderAndWarns)
{
    auto model = analysed();
    // Starts from a different folder, so that the change made by the failing save can be seen.
    settings().setLastReportSaveDir(homePath());
    // A plain file stands where the path needs a folder, so the write below it fails whatever
    // rights the user has.
    const QString notAFolder = writeFile(QStringLiteral("plain-file"), "x");
    QSignalSpy warnings(model.get(), &ProjectAnalysisPresenter::warningRaised);
    FileDialogs::setNextAnswerForTesting(notAFolder + QStringLiteral("/report.txt"));
    model->saveToFile();
    // Read straight after the call, with no wait: the folder must be stored before the outcome of
    // the write is known.
    EXPECT_EQ(settings().lastReportSaveDir(), notAFolder);
    // The warning may already have come before the wait starts, which a spy's wait would miss.
    ASSERT_TRUE(waitFor([&warnings] { return !warnings.isEmpty(); }));
    EXPECT_EQ(warnings.first().at(0).toString(), QStringLiteral("the report was not saved"));
    const QString text = warnings.first().at(1).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("“report.txt” could not be written: "))) << text.toStdString();
    // The reason after the colon is checked for being there and not for its wording.
    EXPECT_GT(text.size(), QStringLiteral("“report.txt” could not be written: ").size());

    // Cancelled: nothing is remembered, nothing warns.
    FileDialogs::setNextAnswerForTesting(std::nullopt);
    model->saveToFile();
    drainSharedPool();
    EXPECT_EQ(settings().lastReportSaveDir(), notAFolder);
    EXPECT_EQ(warnings.count(), 1);
}

// The count of 3 in both documents is made up of the two main sources and the stock one; the audio
// source is left out. The Premiere export passes a frame size of 1920 by 1080, while the other
// passes an empty size.
TEST_F(ReportActionsTest, AnExportWritesTheGeneratorsDocumentWithoutAudio)
{
    auto model = analysed();
    struct Case
    {
        bool fcpxml;
        QString name;
        QString document;
        QSize size;
    };
    const QList<Case> cases = {
        {true, QStringLiteral("Brontaq-Doc Cut-2024-03-08-1422.fcpxml"), QStringLiteral("<fcpxml project=\"Doc Cut\" count=\"3\"/>"), QSize()},
        {false, QStringLiteral("Brontaq-Doc Cut-2024-03-08-1422.xml"), QStringLiteral("<xmeml project=\"Doc Cut\" count=\"3\"/>"), QSize(1920, 1080)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The log gathers exports over both cases. Left uncleared, it would hold two entries in
        // the second case and fail the check for one.
        fake.log->exportedSources.clear();
        fake.log->exportedSizes.clear();
        fake.log->exportedFps.clear();
        const QString target = homePath(QStringLiteral("overlays/") + c.name);
        QDir().mkpath(homePath(QStringLiteral("overlays")));
        FileDialogs::setNextAnswerForTesting(target);
        c.fcpxml ? model->exportFCPXML() : model->exportPremiereXML();
        EXPECT_EQ(FileDialogs::lastAskedForTesting().proposedName, c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, kEventLimitMs));
        EXPECT_EQ(readFile(target), c.document.toUtf8());
        // The lock is taken after the file has appeared. Holding it during the wait would block an
        // export that still has to write to the log.
        QMutexLocker lock(&fake.log->mutex);
        ASSERT_EQ(fake.log->exportedSources.size(), 1);
        QStringList files;
        for (const MatchedSource &source : fake.log->exportedSources.first())
            files << source.filename;
        // The order counts as well: main sources in their own order, then stock.
        EXPECT_EQ(files, (QStringList{QStringLiteral("café.mp4"), QStringLiteral("untagged.mp4"), QStringLiteral("getty_123.mov")}));
        EXPECT_EQ(fake.log->exportedFps, QList<qint64>{25});
        EXPECT_EQ(fake.log->exportedSizes.first(), c.size);
    }
    // Both exports store the folder they were saved to, just as a saved report does.
    EXPECT_EQ(settings().lastReportSaveDir(), homePath(QStringLiteral("overlays")));
}

// With audio alone the export button is off, yet the menu still holds its two entries in a fixed
// order. Availability is thus carried by the button and not by adding or removing entries.
TEST_F(ReportActionsTest, TheExportMenuFollowsItsAvailability)
{
    FakeReportServices audioOnly;
    audioOnly.result.audioSources = {matchedSource(QStringLiteral("song.mp3"))};
    auto *view = new ProjectAnalysisView(new ProjectAnalysisPresenter(QString(), false, library(), settings(), DiagnosticsManager::shared(), audioOnly.services()));
    std::unique_ptr<ProjectAnalysisView> owner(view);
    view->presenter()->analyzeFile(homePath(QStringLiteral("cut.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->presenter()->hasAnalyzed(); }, kEventLimitMs));
    EXPECT_FALSE(view->resultsView()->exportButton()->isEnabled());
    const QList<QAction *> items = view->resultsView()->exportMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("export for FCP..."));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("export for Premiere..."));
}

} // namespace
