/*
 * Checks the tour's rules on the report screen's model, with the calls that reach outside the
 * screen replaced by recorders. The fixture stores a tour position in the settings, builds a model
 * on it and logs in one list, in order, what the model asks of its surroundings. A table then
 * presses one button per row and compares the format, the caption sheet, the stored keys and that
 * log. The remaining tests put the model in a real screen, to see when the banner is absent and
 * how it follows keys that are changed from elsewhere.
 */
#include "FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"
#include "ui/report/ReportDemoBanner.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ProjectAnalysis::ReportFormat;
using Button = ReportTourButton;

// The screen's model on the demo report, the tour's keys at a report step, and what the tour
// asked of the world outside the screen, in order.
class ReportTourTest : public TempHomeTest
{
protected:
    // Stores the whole tour position first, so the model starts from it, and resets the hint that
    // an earlier row may have left on. The fixture owns the model and the caller gets a plain
    // pointer, valid until the next call replaces the model or its new owner goes.
    ProjectAnalysisPresenter *makeModel(bool fromDemo, qint64 step, qint64 reportStep)
    {
        Defaults &defaults = settings();
        defaults.setOnboardingStep(step);
        defaults.setOnboardingMainStep(5);
        defaults.setOnboardingReportStep(reportStep);
        defaults.setOnboardingBookmarkletFlash(true);
        defaults.setTourSkipHintVisible(false);
        model = std::make_unique<ProjectAnalysisPresenter>(QString(), fromDemo, library(), defaults, DiagnosticsManager::shared(), fake.services());
        // Ending the tour and removing the demo rows are only noted, not carried out. That is why
        // a skip leaves the onboarding step at 2 in the table below, while the run through the
        // real window ends at 3.
        model->setTourServicesForTesting({[this](Defaults &) { calls << QStringLiteral("finish"); },
                                          [this] { calls << QStringLiteral("remove"); }});
        // The model is also the context object of its own connections, so they end with it and a
        // replaced model adds nothing to the log.
        QObject::connect(model.get(), &ProjectAnalysisPresenter::windowCloseRequested, model.get(),
                         [this] { calls << QStringLiteral("close"); });
        QObject::connect(model.get(), &ProjectAnalysisPresenter::historyTabRequested, model.get(), [this] {
            // The step is stored before the history tab takes over.
            calls << QStringLiteral("switch at %1").arg(settings().onboardingReportStep());
        });
        // A format no tour step uses, so an unchanged format shows.
        model->setFormat(ReportFormat::Citations);
        return model.get();
    }

    FakeReportServices fake;
    std::unique_ptr<ProjectAnalysisPresenter> model;
    QStringList calls;
};

// One press of a button: the report step and the button going in, then the format, the sheet, the
// three stored keys, the hint and the outside calls expected after it. Each row starts from
// onboarding step 2 and main step 5, so other values in those columns mean the press changed them.
struct Row
{
    qint64 reportStep;
    Button button;
    ReportFormat format;
    bool caption;
    qint64 storedReportStep;
    qint64 storedStep;
    qint64 storedMainStep;
    bool hint;
    QStringList calls;
};

TEST_F(ReportTourTest, EachButtonAtEachStepMovesTheReportTheSheetAndTheKeys)
{
    // Citations is what makeModel leaves set, so a row with this value states that the press did
    // not touch the format.
    const ReportFormat same = ReportFormat::Citations;
    const ReportFormat map = ReportFormat::TimelineMap;
    const QStringList none;
    // The order matters, as the lists are compared element by element: the tour is finished before
    // the window is asked to close.
    const QStringList ended{QStringLiteral("finish"), QStringLiteral("close")};
    // To read a row, take {4, Next, Compact, false, 5, 2, 5, false, none}: pressing next at report
    // step 4 stores step 5 and shows the compact report, with no sheet, no hint and no outside
    // call. Going back is not the mirror image of going forward: next from 5 opens the sheet at
    // step 6, but prev from 7 returns to 6 with the compact report and the sheet closed.
    const Row rows[] = {
        // "next →": the format, the sheet and the tab switch go with the step entered.
        {0, Button::Next, same, false, 1, 2, 5, false, none},
        {2, Button::Next, same, false, 3, 2, 5, false, none},
        {3, Button::Next, ReportFormat::Html, false, 4, 2, 5, false, none},
        {4, Button::Next, ReportFormat::Compact, false, 5, 2, 5, false, none},
        {5, Button::Next, same, true, 6, 2, 5, false, none},
        {6, Button::Next, same, false, 7, 2, 5, false, {QStringLiteral("switch at 7")}},
        {7, Button::Next, same, false, 8, 2, 5, false, none},
        {8, Button::Next, same, false, 9, 2, 5, false, none},
        {9, Button::Next, same, false, 10, 2, 5, false, none},
        {10, Button::Next, same, false, 10, 2, 5, false, none}, // not shown there
        {11, Button::Next, same, false, 12, 2, 5, false, none},
        {-2, Button::Next, same, false, -1, 2, 5, false, none},
        // "← prev": the report of the step gone back to; never the sheet.
        {0, Button::Prev, same, false, 0, 2, 5, false, none}, // not shown there
        {-2, Button::Prev, same, false, -2, 2, 5, false, none},
        {1, Button::Prev, map, false, 0, 2, 5, false, none},
        {4, Button::Prev, map, false, 3, 2, 5, false, none},
        {5, Button::Prev, ReportFormat::Html, false, 4, 2, 5, false, none},
        {6, Button::Prev, ReportFormat::Compact, false, 5, 2, 5, false, none},
        {7, Button::Prev, ReportFormat::Compact, false, 6, 2, 5, false, none},
        {8, Button::Prev, same, false, 7, 2, 5, false, none},
        {10, Button::Prev, same, false, 9, 2, 5, false, none},
        {12, Button::Prev, same, false, 11, 2, 5, false, none},
        // The ways out: the tour's end, then the window's close.
        {3, Button::Skip, same, false, 3, 2, 5, true, ended},
        {9, Button::Skip, same, false, 9, 2, 5, true, ended},
        {10, Button::Skip, same, false, 10, 2, 5, false, none}, // not shown there
        {10, Button::Installed, same, false, 10, 2, 5, false, ended},
        {10, Button::Later, same, false, 10, 2, 5, false, ended},
        {6, Button::Installed, same, false, 6, 2, 5, false, none},
        {10, Button::Restart, same, false, 0, 0, 0, false, {QStringLiteral("remove")}},
        {3, Button::Restart, same, false, 3, 2, 5, false, none},
    };
    for (const Row &row : rows) {
        // The log belongs to the fixture and lasts across rows, so it is emptied before each new
        // model.
        calls.clear();
        ProjectAnalysisPresenter *m = makeModel(true, 2, row.reportStep);
        // The press goes straight to the model and not through a widget, which lets the table
        // cover buttons the banner hides at that step.
        m->tourButtonClicked(row.button);
        // The checks repeat for every row, so the step and the button number are added to a
        // failure to tell which row it was.
        const QString where = QStringLiteral("step %1, button %2").arg(row.reportStep).arg(int(row.button));
        EXPECT_EQ(m->format(), row.format) << where.toStdString();
        EXPECT_EQ(m->showCaptionMockup(), row.caption) << where.toStdString();
        EXPECT_EQ(settings().onboardingReportStep(), row.storedReportStep) << where.toStdString();
        EXPECT_EQ(settings().onboardingStep(), row.storedStep) << where.toStdString();
        EXPECT_EQ(settings().onboardingMainStep(), row.storedMainStep) << where.toStdString();
        EXPECT_EQ(settings().tourSkipHintVisible(), row.hint) << where.toStdString();
        EXPECT_EQ(calls, row.calls) << where.toStdString();
    }
}

TEST_F(ReportTourTest, NoBannerAndNoMoveOffTheDemoOrOffTheReportStop)
{
    // Each pair breaks one condition: the first has the right onboarding step, 2, without the
    // demo, the others have the demo at a step other than 2.
    const std::pair<bool, qint64> cases[] = {{false, 2}, {true, 0}, {true, 1}, {true, 3}};
    for (const auto &[fromDemo, step] : cases) {
        calls.clear();
        ProjectAnalysisPresenter *m = makeModel(fromDemo, step, 3);
        // The fixture lets go of the model as the screen takes it, which keeps it from being
        // deleted twice. The plain pointer m is used only while the screen is alive.
        ProjectAnalysisView screen(model.release());
        EXPECT_FALSE(m->tourBanner().shown);
        // This screen is never shown, so isVisible() would be false for its children whatever the
        // banner did. isHidden() tells whether the widget itself was hidden.
        EXPECT_TRUE(screen.tourBanner()->isHidden());
        for (const Button button : {Button::Next, Button::Skip, Button::Installed, Button::Restart})
            m->tourButtonClicked(button);
        // The report step started at 3, where next and skip would act on the demo at onboarding
        // step 2, so an unchanged 3 and an empty log show that the presses were ignored.
        EXPECT_EQ(settings().onboardingReportStep(), 3);
        EXPECT_EQ(settings().onboardingStep(), step);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(ReportTourTest, TheBannerFollowsTheKeysWhoeverMovesThem)
{
    ProjectAnalysisPresenter *m = makeModel(true, 2, 0);
    ProjectAnalysisView screen(model.release());
    ReportDemoBanner *banner = screen.tourBanner();
    // Counting starts after the model and the screen are built, so the numbers below cover just
    // the key changes made in this test.
    QSignalSpy changed(m, &ProjectAnalysisPresenter::tourBannerChanged);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(banner->prevButton()->isHidden());
    ASSERT_EQ(banner->paragraphs().size(), 2);
    EXPECT_TRUE(banner->paragraphs().first().startsWith(QStringLiteral("<b>now let's look at source reports.</b>")));

    settings().setOnboardingReportStep(10); // the main window's bookmarklet step
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(banner->nextButton()->isHidden());
    EXPECT_TRUE(banner->skipButton()->isHidden());
    EXPECT_FALSE(banner->installedButton()->isHidden());
    EXPECT_FALSE(banner->laterButton()->isHidden());
    EXPECT_FALSE(banner->restartButton()->isHidden());
    EXPECT_FALSE(banner->prevButton()->isHidden());

    // Step 8 has a banner without text but with its next button, so empty paragraphs do not mean a
    // hidden banner.
    settings().setOnboardingReportStep(8);
    EXPECT_TRUE(banner->paragraphs().isEmpty());
    EXPECT_FALSE(banner->nextButton()->isHidden());
    EXPECT_TRUE(banner->installedButton()->isHidden());

    settings().setOnboardingStep(3);
    EXPECT_TRUE(banner->isHidden());
    settings().setOnboardingMainStep(1); // not a key the banner reads
    // Three signals for four writes: report step 10, report step 8 and onboarding step 3 each sent
    // one, the main step none.
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
