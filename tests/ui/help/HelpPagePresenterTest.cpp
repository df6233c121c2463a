/*
 * Checks how a help page presenter turns two stored keys into a scroll target and a heading tone,
 * and how it words its version lines. The keys are a hand-over from elsewhere: the constructor
 * takes them, and the later call to pageShown starts the scroll and, after an error, the colour
 * sweep. The timed tests shorten the scroll delay and wait on signals or conditions. The remaining
 * tests compare text and button states directly.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/ToolLocator.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/widgets/HuePulse.h"

#include "TempHome.h"

#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

class HelpPagePresenterTest : public TempHomeTest
{
};

// Builds one page for each combination of keys and looks at both the page and what remains in the
// settings. A repeated read would send the next page to an old target.
TEST_F(HelpPagePresenterTest, HandOverIsReadOnceAndDecidesWhereThePageGoes)
{
    // An absent key and a stored false are different cases: both mean "not from an error", but
    // only the stored false is still there afterwards.
    const struct
    {
        const char *name;
        std::optional<bool> fromError; // none: key absent
        std::optional<QString> anchor; // none: key absent
        std::optional<QString> target;
        bool errorKeyLeft;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, false},
        {"both keys: the engine update wins", true, QStringLiteral("error-timeout"),
         QStringLiteral("Update Core (yt-dlp)"), false},
        {"a stored false stays", false, std::nullopt, std::nullopt, true},
        {"an anchor alone", std::nullopt, QStringLiteral("error-private"), QStringLiteral("error-private"), false},
        {"an unknown anchor is still taken", false, QStringLiteral("Nowhere"), QStringLiteral("Nowhere"), true},
    };
    Defaults &defaults = settings();
    for (const auto &c : cases) {
        // The settings are shared by all rows and each pass ends by writing a new anchor, so both
        // keys are removed to make "absent" true again.
        defaults.remove(Defaults::Key::HelpOpenedFromError);
        defaults.remove(Defaults::Key::HelpScrollAnchor);
        if (c.fromError)
            defaults.setHelpOpenedFromError(*c.fromError);
        if (c.anchor)
            defaults.setHelpScrollAnchor(*c.anchor);

        // Construction is the moment of reading, so the keys have to be in place before this line.
        HelpPagePresenter page(library(), settings());
        EXPECT_EQ(page.scrollTarget(), c.target) << c.name;
        EXPECT_EQ(page.cameFromError(), c.fromError.value_or(false)) << c.name;
        EXPECT_FALSE(defaults.contains(Defaults::Key::HelpScrollAnchor)) << c.name;
        EXPECT_EQ(defaults.contains(Defaults::Key::HelpOpenedFromError), c.errorKeyLeft) << c.name;

        // A key written while the page exists waits for the next page.
        defaults.setHelpScrollAnchor(QStringLiteral("error-general"));
        EXPECT_EQ(page.scrollTarget(), c.target) << c.name;
    }
}

// Compares a page opened from an error with a plain one. The first moves from accent to sweep and
// back; the second neither scrolls nor animates.
TEST_F(HelpPagePresenterTest, ShownPageScrollsAfterTheDelayAndSweepsOnlyAfterAnError)
{
    settings().setHelpOpenedFromError(true);
    settings().setHelpScrollAnchor(QStringLiteral("error-timeout"));
    HelpPagePresenter fromError(library(), settings());
    fromError.setScrollDelay(40);
    QSignalSpy scrolls(&fromError, &HelpPagePresenter::scrollRequested);
    EXPECT_EQ(fromError.updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Accent);

    fromError.pageShown();
    // The scroll must not happen inside pageShown itself; it is due only after the 40 ms set
    // above.
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(fromError.updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Sweep);
    EXPECT_DOUBLE_EQ(fromError.updateCorePulse()->hue(), 0.0);
    ASSERT_TRUE(scrolls.wait(kEventLimitMs));
    EXPECT_EQ(scrolls.first().first().toString(), QStringLiteral("Update Core (yt-dlp)"));
    // One turn of the wheel, then the accent colour for good.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromError.updateCoreHeadingTone() != HelpPagePresenter::HeadingTone::Sweep; },
                                kEventLimitMs));
    EXPECT_EQ(fromError.updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Accent);
    EXPECT_DOUBLE_EQ(fromError.updateCorePulse()->hue(), 1.0);

    // Shown again mid-sweep: the sweep starts over at hue 0.
    fromError.pageShown();
    // Waits until the hue has clearly left 0, since otherwise the restart below could not be told
    // from a sweep that had hardly begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromError.updateCorePulse()->hue() >= 0.2; }, kEventLimitMs));
    fromError.startUpdateCoreAnimation();
    EXPECT_DOUBLE_EQ(fromError.updateCorePulse()->hue(), 0.0);
    EXPECT_EQ(fromError.updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Sweep);

    HelpPagePresenter plain(library(), settings());
    plain.setScrollDelay(10);
    QSignalSpy none(&plain, &HelpPagePresenter::scrollRequested);
    plain.pageShown();
    // A signal that should not come can only be ruled out after its delay has passed, so the wait
    // matches the 10 ms given to this page.
    ASSERT_TRUE(waitOutTimer(10)); // a scroll asked for has come
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(plain.updateCoreHeadingTone(), HelpPagePresenter::HeadingTone::Default);
    EXPECT_FALSE(plain.updateCorePulse()->isAnimating());
}

// Tests the static mapping from two flags to a look, then the look of a real page that has started
// no update.
TEST_F(HelpPagePresenterTest, UpdateCoreLookFollowsTheFlowState)
{
    const struct
    {
        const char *state;
        bool installing;
        bool showResult;
        HelpPagePresenter::UpdateCoreLook look;
    } cases[] = {
        {"idle", false, false, {QStringLiteral("Update Core (yt-dlp)"), true, false, false, false}},
        {"running", true, false, {QStringLiteral("updating..."), false, true, true, true}},
        {"result", false, true, {QStringLiteral("Update Core (yt-dlp)"), true, false, true, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HelpPagePresenter::updateCoreLook(c.installing, c.showResult), c.look) << c.state;

    HelpPagePresenter page(library(), settings());
    // Nothing is installing and there is no result on a new page, so it has to match the idle row.
    EXPECT_EQ(page.updateCoreLook(), cases[0].look);
}

// Covers full, partial and absent version data. Empty version parts turn into question marks, and
// tools without a cached version into "n/a".
TEST_F(HelpPagePresenterTest, VersionAndToolsLinesStandInForMissingValues)
{
    EXPECT_EQ(HelpPagePresenter::versionLine(QStringLiteral("2.4"), QStringLiteral("311"), QStringLiteral("2025-03-01 14:05")),
              QStringLiteral("v2.4 (311)  \u00b7 build 2025-03-01 14:05"));
    EXPECT_EQ(HelpPagePresenter::versionLine({}, {}, QStringLiteral("unknown")), QStringLiteral("v? (?)  \u00b7 build unknown"));

    HelpPagePresenter page(library(), settings(), {nullptr, {}, QStringLiteral("2026-12-13 09:00")});
    // Only the ending is compared, which leaves the version and build number in front of it open.
    EXPECT_TRUE(page.appVersionString().endsWith(QStringLiteral(")  \u00b7 build 2026-12-13 09:00")));
    EXPECT_EQ(page.toolsVersionLine(), QStringLiteral("yt-dlp n/a  \u00b7  ffmpeg n/a (system or managed)"));
    // The same page object is asked again after each write, which shows that the line is put
    // together from the cache on each call and not kept from construction.
    ToolLocator::cacheVersion(settings(), QStringLiteral("2024.05.01"), QStringLiteral("yt-dlp"));
    EXPECT_EQ(page.toolsVersionLine(), QStringLiteral("yt-dlp 2024.05.01  \u00b7  ffmpeg n/a (system or managed)"));
    ToolLocator::cacheVersion(settings(), QStringLiteral("5.1.6"), QStringLiteral("ffmpeg"));
    EXPECT_EQ(page.toolsVersionLine(), QStringLiteral("yt-dlp 2024.05.01  \u00b7  ffmpeg 5.1.6 (system or managed)"));
}
