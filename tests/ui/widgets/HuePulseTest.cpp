/*
 * Follows the pulse's hue tick by tick and checks the colours made from it. The hue grows by 1/30
 * a tick and is not wrapped, so it counts turns; only colorFor() brings it back onto the wheel.
 */
#include "WaitFor.h"

#include "ui/widgets/HuePulse.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(HuePulseTest, RunsItsTurnsRoundTheWheelAndEndsByItself)
{
    // The footer's pulse goes twice round the wheel, the help page's heading once.
    for (const int ticks : {HuePulse::twoTurns, HuePulse::oneTurn}) {
        HuePulse pulse(nullptr, ticks);
        QList<double> hues;
        QObject::connect(&pulse, &HuePulse::changed, &pulse, [&] { hues.append(pulse.hue()); });
        pulse.start();
        ASSERT_TRUE(pulse.isAnimating());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pulse.isAnimating(); }, kEventLimitMs));
        // The start, one change per tick and the end.
        ASSERT_EQ(hues.size(), ticks + 2) << ticks;
        EXPECT_DOUBLE_EQ(hues.at(0), 0.0);
        EXPECT_DOUBLE_EQ(hues.at(1), 1.0 / 30);
        // Entry 0 is the start, so entry n holds the hue after n ticks: n / 30, or 1.5 after 45.
        EXPECT_DOUBLE_EQ(hues.at(ticks), ticks / 30.0);
        EXPECT_DOUBLE_EQ(pulse.hue(), ticks / 30.0); // kept after the end
    }
}

TEST(HuePulseTest, HuesPastOneWrapOntoTheWheel)
{
    const struct
    {
        double hue;
        double wheel;
    } cases[] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 0.0}, {1.5, 0.5}, {2.0, 0.0}, {59.0 / 30, 29.0 / 30}};
    for (const auto &c : cases) {
        const QColor color = HuePulse::colorFor(c.hue);
        // A hue outside 0 to 1 would give an invalid QColor, so 59/30 has to become 59/30 - 1 =
        // 29/30 first.
        ASSERT_TRUE(color.isValid()) << c.hue;
        EXPECT_NEAR(color.hsvHueF(), c.wheel, 1e-3) << c.hue;
        EXPECT_NEAR(color.hsvSaturationF(), 0.8, 1e-3);
        EXPECT_NEAR(color.valueF(), 0.9, 1e-3);
    }
}

TEST(HuePulseTest, StartingAgainStartsOverAndStopEndsAtOnce)
{
    HuePulse pulse;
    pulse.start();
    // Waits until at least six ticks have passed, so that going back to 0 can be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.hue() >= 0.2; }, kEventLimitMs));
    pulse.start();
    EXPECT_DOUBLE_EQ(pulse.hue(), 0.0);
    EXPECT_TRUE(pulse.isAnimating());
    pulse.stop();
    EXPECT_FALSE(pulse.isAnimating());
    const double stopped = pulse.hue();
    ASSERT_TRUE(waitOutTimer(HuePulse::tickMs)); // a tick that was still due has come
    EXPECT_DOUBLE_EQ(pulse.hue(), stopped);
}
