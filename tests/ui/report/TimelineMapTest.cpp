/*
 * Tests the timeline map from its arithmetic up to its pixels. The first group calls the layout
 * functions directly, with tables of cases for the axis labels, the bar rectangles, the flash
 * colours and the lanes built from a report state. The second group puts a view on a model that
 * has run an analysis, then checks the content, the total height, two sampled pixels and the
 * pulsing highlight. The expected sizes and frame numbers come from the shared report fixture,
 * whose longest lane ends at frame 3125, so a change to that fixture moves many values here.
 */
#include "WaitFor.h"
#include "../../core/report/ReportFixture.h"
#include "FakeReportServices.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/DiagnosticsManager.h"
#include "core/records/Library.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/report/TimelineMapLayout.h"
#include "ui/report/TimelineMapView.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TimelineMap::MapLane;

// Four colours that all differ, so a lane that takes the wrong one cannot pass by chance.
const TimelineMap::LaneColors colors{QColor(10, 100, 200), QColor(0, 200, 0), QColor(255, 150, 0), QColor(255, 220, 0)};

// Keeps just the label texts, so the table compares wording and count and says nothing about where
// the labels are placed.
QStringList axisTexts(qint64 maxFrame, qint64 fps)
{
    QStringList texts;
    for (const TimelineMap::AxisLabel &label : TimelineMap::axisLabels(maxFrame, fps))
        texts << label.text;
    return texts;
}

// The colour is taken by value, so the caller's own one keeps its opacity.
QColor alpha(QColor color, qreal a)
{
    color.setAlphaF(a);
    return color;
}

// The number of labels is the count of full ten-second spans, at least 1 and at most 6. The length
// divided by that count gives the step between labels, and the end of the timeline gets no label
// of its own.
TEST(TimelineMapTest, AxisLabelsCountWholeTenSecondSpansUpToSix)
{
    struct Case
    {
        const char *name;
        qint64 maxFrame;
        qint64 fps;
        QStringList texts;
    };
    // 625 frames at 25 a second are 25 s, so two spans and a second label at 12 s, the half second
    // dropped. The step is cut to a whole number before it is multiplied: 3125 s over 6 gives 520,
    // so the third label is 1040 s, or 17:20, where rounding after multiplying would give 17:21.
    // Exactly 10 s is one span and so has just the label at zero.
    const QList<Case> cases = {
        {"2 min at 24", 2 * 60 * 24, 24, {QStringLiteral("0:00"), QStringLiteral("0:20"), QStringLiteral("0:40"), QStringLiteral("1:00"), QStringLiteral("1:20"), QStringLiteral("1:40")}},
        {"2 h at 24", 2 * 3600 * 24, 24, {QStringLiteral("0:00"), QStringLiteral("20:00"), QStringLiteral("40:00"), QStringLiteral("1:00:00"), QStringLiteral("1:20:00"), QStringLiteral("1:40:00")}},
        {"9.9 s at 24", 239, 24, {QStringLiteral("0:00")}},
        {"nothing appears", 1, 24, {QStringLiteral("0:00")}},
        {"exactly 10 s at 25", 250, 25, {QStringLiteral("0:00")}},
        {"60 s at 25", 1500, 25, {QStringLiteral("0:00"), QStringLiteral("0:10"), QStringLiteral("0:20"), QStringLiteral("0:30"), QStringLiteral("0:40"), QStringLiteral("0:50")}},
        {"25 s at 25: two spans", 625, 25, {QStringLiteral("0:00"), QStringLiteral("0:12")}},
        {"1 frame a second", 3125, 1, {QStringLiteral("0:00"), QStringLiteral("8:40"), QStringLiteral("17:20"), QStringLiteral("26:00"), QStringLiteral("34:40"), QStringLiteral("43:20")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(axisTexts(c.maxFrame, c.fps), c.texts);
    }
}

TEST(TimelineMapTest, BarsSitOnTheCommonScaleAndNeverVanish)
{
    struct Case
    {
        const char *name;
        FrameRange range;
        qint64 maxFrame;
        qreal width;
        QRectF bar;
    };
    // A bar's left edge is its start frame over the scale times the width: 750 / 1000 * 400 = 300.
    // Its width follows the same rule with a floor of 2, so one frame in 10000 over 500 pixels,
    // which would be 0.05 wide, is drawn 2 wide. The top and the height stay at 2 and 12.
    const QList<Case> cases = {
        {"one frame", {100, 101}, 10000, 500, QRectF(5, 2, 2, 12)},
        {"half the timeline", {0, 500}, 1000, 400, QRectF(0, 2, 200, 12)},
        {"the last quarter", {750, 1000}, 1000, 400, QRectF(300, 2, 100, 12)},
        {"no appearance: the scale is 1", {0, 0}, 0, 400, QRectF(0, 2, 2, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineMap::barRect(c.range, c.maxFrame, c.width), c.bar);
    }

    ProjectAnalysis::ReportState state = ReportFixture::state();
    EXPECT_EQ(TimelineMap::maxFrame(state.result), 3125) << "the stock lane's end";
    // The filter changes which lanes are listed but not the scale, so bars keep their place when
    // the user switches filters.
    state.confidenceFilter = ProjectAnalysis::ConfidenceFilter::VisualMatch;
    const TimelineMap::MapContent filtered = TimelineMap::mapContent(state, colors);
    EXPECT_EQ(filtered.maxFrame, 3125) << "the filter leaves the scale alone";
    // An empty result still gives 1, which keeps the division by the scale defined.
    EXPECT_EQ(TimelineMap::maxFrame(AnalysisResult()), 1);
}

TEST(TimelineMapTest, DisplayColorFollowsTheFlashAndItsColours)
{
    const QColor base(10, 100, 200);
    const QColor a(255, 0, 0);
    const QColor b(0, 0, 255);
    struct Case
    {
        const char *name;
        MapLane lane;
        QColor off;
        QColor on;
    };
    // Without a flash the base colour is drawn at 0.7 in both phases. In a flash the on colour
    // decides: if it is there, a missing off colour falls back to the solid base. If it is
    // missing, the off colour is ignored as well and the base alternates between opacity 0.3 and
    // 0.95.
    const QList<Case> cases = {
        {"no flash", {QString(), {}, base, false, a, b}, alpha(base, 0.7), alpha(base, 0.7)},
        {"both colours", {QString(), {}, base, true, a, b}, a, b},
        {"only the on colour", {QString(), {}, base, true, std::nullopt, b}, base, b},
        {"no on colour", {QString(), {}, base, true, a, std::nullopt}, alpha(base, 0.3), alpha(base, 0.95)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineMap::displayColor(c.lane, false), c.off);
        EXPECT_EQ(TimelineMap::displayColor(c.lane, true), c.on);
    }
    // The noun is singular for one clip and plural for three.
    EXPECT_EQ(TimelineMap::footerText(1), QStringLiteral("1 unidentified clip not shown"));
    EXPECT_EQ(TimelineMap::footerText(3), QStringLiteral("3 unidentified clips not shown"));
}

TEST(TimelineMapTest, MapLanesFollowTheTourStepsTheFilterAndTheCreditTemplates)
{
    ProjectAnalysis::ReportState state = ReportFixture::state();
    // The second source gets the title that the tour looks for and loses its original source, so
    // its caption has to come from that title. The first stock clip is given a record that must be
    // ignored, and the second loses its title so that its name stands alone.
    state.result.sources[1].fullTitle = QStringLiteral("Heavy Rainfall Flooding Los Angeles 2024");
    state.result.sources[1].originalSource.reset();
    state.result.stockSources[0].originalSource =
        ReportFixture::record(SourceCategory::Stock, QStringLiteral("ignored"), QString());
    state.result.stockSources[1].fullTitle.clear();

    struct Case
    {
        const char *name;
        bool fromDemo;
        int step;
        int reportStep;
        QList<bool> laneFlash;
        bool stockFlash;
    };
    // A flash needs the demo, onboarding step 2 and a matching report step all at once. The first
    // two cases each break one of the first two conditions with report step 1 kept, and the last
    // has both right but a report step that highlights nothing on the map.
    const QList<Case> cases = {
        {"outside the tour", false, 2, 1, {false, false, false}, false},
        {"tour, another main step", true, 1, 1, {false, false, false}, false},
        {"report step 1: the rainfall lane", true, 2, 1, {false, true, false}, false},
        {"report step 3: every stock lane", true, 2, 3, {false, false, false}, true},
        {"report step 2: nothing", true, 2, 2, {false, false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.fromDemo = c.fromDemo;
        state.onboardingStep = c.step;
        state.onboardingReportStep = c.reportStep;
        const TimelineMap::MapContent content = TimelineMap::mapContent(state, colors);
        // The loop below indexes lanes 0 to 2, so a different count ends the test here.
        ASSERT_EQ(content.lanes.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            const MapLane &lane = content.lanes.at(i);
            EXPECT_EQ(lane.flash, c.laneFlash.at(i)) << i;
            EXPECT_EQ(lane.color, colors.accent);
            if (lane.flash) {
                // The rainfall lane keeps the accent as its base and pulses between a faint and a
                // full orange. The stock lanes turn orange themselves, but are displayed green and
                // yellow because both of their flash colours are set.
                EXPECT_EQ(lane.flashColorA, alpha(colors.orange, 0.35));
                EXPECT_EQ(lane.flashColorB, colors.orange);
            } else {
                // One check covers both, as the expression is true if either optional holds a
                // colour.
                EXPECT_FALSE(lane.flashColorA || lane.flashColorB);
            }
        }
        for (const MapLane &lane : content.audio) {
            EXPECT_FALSE(lane.flash);
            EXPECT_EQ(lane.color, colors.green);
        }
        for (const MapLane &lane : content.stock) {
            EXPECT_EQ(lane.flash, c.stockFlash);
            EXPECT_EQ(lane.color, c.stockFlash ? colors.orange : colors.accent);
            EXPECT_EQ(TimelineMap::displayColor(lane, false), c.stockFlash ? colors.green : alpha(colors.accent, 0.7));
            EXPECT_EQ(TimelineMap::displayColor(lane, true), c.stockFlash ? colors.yellow : alpha(colors.accent, 0.7));
        }
    }

    // Captions: the credit of an original source (a "manual" one through the "other" template),
    // the title otherwise; stock lanes are the name and title, whatever record they carry.
    state.templates[AttributionFormatter::FormatType::other] = QStringLiteral("by {creator}");
    state.result.sources[2].originalSource->sourceType = SourceCategory::Manual;
    const TimelineMap::MapContent content = TimelineMap::mapContent(state, colors);
    EXPECT_EQ(content.lanes.at(0).label, QStringLiteral("harbour lights.mp4"));
    EXPECT_EQ(content.lanes.at(1).label, QStringLiteral("Heavy Rainfall Flooding Los Angeles 2024"));
    EXPECT_EQ(content.lanes.at(1).identity(), QStringLiteral("Heavy Rainfall Flooding Los Angeles 2024-false"));
    EXPECT_EQ(content.lanes.at(2).label, QStringLiteral("by Ines Marr"));
    EXPECT_EQ(content.stock.at(0).label, QStringLiteral("Getty Images - GettyImages-123456.mov"));
    EXPECT_EQ(content.stock.at(1).label, QStringLiteral("Pond5"));
    EXPECT_EQ(content.audio.at(1).label, state.attribution(*state.result.audioSources.at(1).originalSource));
    EXPECT_EQ(content.unidentified, 5);

    // This filter empties the source lanes, while the two audio and two stock lanes remain, so it
    // does not apply to those sections.
    state.confidenceFilter = ProjectAnalysis::ConfidenceFilter::Unidentified;
    const TimelineMap::MapContent unidentified = TimelineMap::mapContent(state, colors);
    EXPECT_TRUE(unidentified.lanes.isEmpty());
    EXPECT_EQ(unidentified.audio.size(), 2);
    EXPECT_EQ(unidentified.stock.size(), 2);
}

class TimelineMapViewTest : public TempHomeTest
{
protected:
    // A screen model that has analysed `result`: the demo's as the screen opened for it, else as
    // a timeline the user chose.
    std::unique_ptr<ProjectAnalysisPresenter> analysed(const AnalysisResult &result, bool fromDemo = false)
    {
        FakeReportServices fake;
        fake.result = result;
        const QString timeline = homePath(QStringLiteral("cut.xml"));
        // The demo path goes in through the constructor and its analysis starts when the screen
        // appears. In the other case the model starts without a path and is given the file by
        // hand, as if the user had picked it.
        auto model = std::make_unique<ProjectAnalysisPresenter>(fromDemo ? timeline : QString(), fromDemo,
                                                            library(), settings(), DiagnosticsManager::shared(), fake.services());
        if (fromDemo)
            model->appeared();
        else
            model->analyzeFile(timeline);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. After a timeout the model is still returned, so the
        // checks that follow may fail as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->hasAnalyzed(); }, kEventLimitMs));
        return model;
    }

    static QImage render(TimelineMapView &map)
    {
        // A fixed size gives the sampled pixel positions a known basis, and the wait makes sure
        // the window is on screen before its viewport is grabbed.
        map.resize(600, 400);
        map.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&map, kEventLimitMs));
        return map.viewport()->grab().toImage();
    }
};

TEST_F(TimelineMapViewTest, AnEmptyMapShowsTheAxisAloneAndTheFixtureDrawsItsBars)
{
    {
        // A model that has not analysed anything, so the map has the scale of 1 and just the zero
        // label.
        ProjectAnalysisPresenter empty(QString(), false, library(), settings(), DiagnosticsManager::shared(), FakeReportServices().services());
        TimelineMapView map(&empty);
        const QImage image = render(map);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(map.content().axis.size(), 1);
        EXPECT_EQ(map.content().axis.first().text, QStringLiteral("0:00"));
        EXPECT_TRUE(map.content().lanes.isEmpty() && map.content().audio.isEmpty() && map.content().stock.isEmpty());
        EXPECT_FALSE(map.isPulsing());
        // Padding, axis, divider: nothing below.
        EXPECT_EQ(map.contentHeight(), 8 + 14 + 1 + 1 + 8);
    }

    AnalysisResult result = ReportFixture::state().result;
    // At one frame a second the 3125 frames become 3125 s, long enough for all six labels, the
    // last at 5 * 520 s = 43:20.
    result.fps = 1;
    auto model = analysed(result);
    TimelineMapView map(model.get());
    const QImage image = render(map);
    EXPECT_EQ(map.content().axis.size(), 6);
    EXPECT_EQ(map.content().axis.last().text, QStringLiteral("43:20"));
    // The first lane (frames 0-50 and 100-1601 of 3125) in the first row below the divider: a bar
    // at frame 800, none at frame 2500.
    const int width = image.width() - 2 * 12 - 180;
    // Adds up to 34: the padding, axis and divider rows take 24, and 10 more reach the middle of
    // the first lane's bar.
    const int laneMiddle = 8 + 14 + 1 + 1 + 1 + 1 + 8;
    // Skips the side padding of 12 and the 180 pixels left of the bars, then scales the frame. The
    // product is formed before the division, since 800 / 3125 alone is 0 in integers. With an
    // image 600 wide the bar area is 396, so frame 800 falls 101 pixels into it.
    const QColor onBar = image.pixelColor(12 + 180 + width * 800 / 3125, laneMiddle);
    const QColor offBar = image.pixelColor(12 + 180 + width * 2500 / 3125, laneMiddle);
    EXPECT_NE(onBar, offBar);
    // The map is taller than its view: one lane per source, both sections and the footer.
    EXPECT_EQ(map.contentHeight(), 8 + 14 + 1 + 1 + 3 * 19 + 2 * (1 + 5 + 1 + 12 + 2 * 19) + 1 + 5 + 1 + 12 + 8);
}

TEST_F(TimelineMapViewTest, TheTourHighlightPulsesAndStopsWithItsStep)
{
    // Both keys are stored before the model is built, so the map is already at a highlighting step
    // when it is first shown.
    settings().setOnboardingStep(2);
    settings().setOnboardingReportStep(3);
    auto model = analysed(ReportFixture::state().result, true);
    TimelineMapView map(model.get());
    map.resize(600, 400);
    map.show();
    EXPECT_TRUE(map.isPulsing()) << "the stock lanes pulse at report step 3";
    // Waiting for a value above 0.3 shows that the animation really advances, where isPulsing()
    // alone would just say that it was started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.pulse() > 0.3; }, kEventLimitMs));

    settings().setOnboardingReportStep(4);
    // The stop may need the event loop to turn, so it is waited for. The pulse must then be back
    // at 0, which leaves no lane stuck halfway through a flash.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !map.isPulsing(); }, kEventLimitMs));
    EXPECT_EQ(map.pulse(), 0);
    settings().setOnboardingStep(0);
}

} // namespace
