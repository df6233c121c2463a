/*
 * Drives the caption sheet first on its own and then through the report screen. One button carries
 * the sheet along: the first click fades from caption 0 to caption 1, the second accepts and hides
 * it. On the screen the presenter's flag opens the sheet, and closing the sheet clears the flag,
 * so that raising it again opens a new one.
 */
#include "WaitFor.h"
#include "FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/CaptionMockupSheetView.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/ProjectAnalysisView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CaptionMockupSheetTest : public TempHomeTest
{
};

TEST_F(CaptionMockupSheetTest, WithoutItsPictureTheSheetOpensAndShowMeFadesToTheSecondCaption)
{
    CaptionMockupSheetView sheet{QImage()};
    sheet.show();
    EXPECT_FALSE(sheet.hasPicture());
    EXPECT_EQ(sheet.captionSlide(), 0);
    EXPECT_EQ(sheet.slideButton()->text(), QStringLiteral("show me"));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("you can even customize the appearance. let's see another example:"));
    EXPECT_EQ(sheet.captionOpacity(0), 1.0);
    EXPECT_EQ(sheet.captionOpacity(1), 0.0);

    sheet.slideButton()->click();
    EXPECT_EQ(sheet.captionSlide(), 1);
    EXPECT_EQ(sheet.slideButton()->text(), QStringLiteral("got it →"));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("a minimal, broadcast-style lower third."));
    // The click changes the slide number and the texts at once, but the fade takes time, so its
    // end is awaited.
    ASSERT_TRUE(waitFor([&] { return qFuzzyCompare(sheet.captionOpacity(1), 1.0); })) << sheet.captionOpacity(1);
    EXPECT_EQ(sheet.captionOpacity(0), 0.0);

    sheet.slideButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(CaptionMockupSheetTest, TheBundledStillIsALandscapePicture)
{
    const QImage still = CaptionMockupSheetView::marathonDemo();
    ASSERT_FALSE(still.isNull());
    EXPECT_GT(still.width(), still.height());
}

TEST_F(CaptionMockupSheetTest, TheScreenOpensAFreshSheetEachTimeOnTheFirstCaption)
{
    FakeReportServices fake;
    auto *model = new ProjectAnalysisPresenter(QString(), true, library(), settings(), DiagnosticsManager::shared(), fake.services());
    ProjectAnalysisView screen(model);
    screen.show();
    model->setShowCaptionMockup(true);
    // A QPointer turns null when the sheet is deleted, where a plain pointer would be left
    // dangling for the check below.
    QPointer<CaptionMockupSheetView> first = screen.captionSheet();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    first->slideButton()->click();
    first->slideButton()->click();
    EXPECT_FALSE(model->showCaptionMockup());
    // Deferred deletion waits for an event loop, which this test does not run here, so those
    // events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Slide 0 shows a new sheet, as the last one ended on slide 1.
    model->setShowCaptionMockup(true);
    ASSERT_NE(screen.captionSheet(), nullptr);
    EXPECT_EQ(screen.captionSheet()->captionSlide(), 0);
    EXPECT_EQ(screen.captionSheet()->slideButton()->text(), QStringLiteral("show me"));
    // Closed another way (Escape, the window's close button): the flag is cleared all the same.
    screen.captionSheet()->reject();
    EXPECT_FALSE(model->showCaptionMockup());
}

} // namespace
