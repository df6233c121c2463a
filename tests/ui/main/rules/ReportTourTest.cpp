/*
 * Checks the text side of the tour's report stage: when the banner shows, what it holds at each
 * report step, and how its bold marks become rich text. Both functions under test depend on their
 * arguments alone, so no window or settings are needed.
 */
#include "ui/main/rules/ReportTour.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportTourRules, TheBannerShowsOnlyOnTheDemoReportAtTheReportStop)
{
    // Off the demo timeline, or with the tour anywhere but its second stage: no banner.
    EXPECT_FALSE(reportTourBanner(false, 2, 0).shown);
    for (const qint64 step : {-1, 0, 1, 3, 4})
        EXPECT_FALSE(reportTourBanner(true, step, 0).shown) << step;

    const ReportTourBanner first = reportTourBanner(true, 2, 0);
    EXPECT_TRUE(first.shown);
    EXPECT_FALSE(first.showPrev);
    EXPECT_FALSE(first.preferences);
    // Must stop here on a mismatch, because first() below needs a list that is not empty.
    ASSERT_EQ(first.paragraphs.size(), 2);
    EXPECT_TRUE(first.paragraphs.first().startsWith(QStringLiteral("**now let's look at source reports.**")));

    EXPECT_TRUE(reportTourBanner(true, 2, 1).showPrev);
    EXPECT_EQ(reportTourBanner(true, 2, 4).paragraphs.size(), 3);
    EXPECT_EQ(reportTourBanner(true, 2, 5).paragraphs.size(), 2);
    // Only the buttons where the tour is elsewhere or the value is out of its range.
    for (const qint64 step : {7, 8, 9, 11, 40, -1}) {
        // The banner stays up without text, so its buttons remain within reach.
        const ReportTourBanner bare = reportTourBanner(true, 2, step);
        EXPECT_TRUE(bare.shown) << step;
        EXPECT_TRUE(bare.paragraphs.isEmpty()) << step;
        EXPECT_FALSE(bare.preferences) << step;
    }
    // Report step 10 is the settings stop of the guided tour, and the only value tested that sets
    // preferences.
    const ReportTourBanner preferences = reportTourBanner(true, 2, 10);
    EXPECT_TRUE(preferences.preferences);
    EXPECT_TRUE(preferences.showPrev);
    ASSERT_EQ(preferences.paragraphs.size(), 1);
    EXPECT_TRUE(preferences.paragraphs.first().contains(QStringLiteral("**this is the preferences page.**")));
}

TEST(ReportTourRules, BoldRunsBecomeRichTextAndTheRestIsShownAsWritten)
{
    // Markup characters in the text itself are escaped, so only the bold pairs turn into tags.
    EXPECT_EQ(tourRichText(QStringLiteral("**now the HTML view.** one <click> & 'save'")),
              QStringLiteral("<b>now the HTML view.</b> one &lt;click&gt; &amp; 'save'"));
    // Each opening mark pairs with the nearest closing one; pairing the first with the last would
    // make the c bold too.
    EXPECT_EQ(tourRichText(QStringLiteral("a **b** c **d**")), QStringLiteral("a <b>b</b> c <b>d</b>"));
    EXPECT_EQ(tourRichText(QStringLiteral("no ** pair")), QStringLiteral("no ** pair"));
}

} // namespace
