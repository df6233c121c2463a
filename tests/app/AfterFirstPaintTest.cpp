#include "WaitFor.h"

#include "app/AfterFirstPaint.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts its paints, so the test can tell whether the work came after the first one.
class CountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(AfterFirstPaint, RunsOnceAfterTheWindowsFirstPicture)
{
    using namespace std::chrono_literals;
    CountingWidget window;
    window.resize(200, 100);
    window.show();
    int runs = 0;
    int paintsBeforeWork = -1;
    AfterFirstPaint::run(window, [&] {
        ++runs;
        paintsBeforeWork = window.paints;
    }, 300ms);
    EXPECT_EQ(runs, 0) << "the work waits for the event loop";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, kEventLimitMs));
    EXPECT_GE(paintsBeforeWork, 1) << "the window was painted before the work ran";
    // The latest moment passes too: the work still ran only once.
    ASSERT_TRUE(waitOutTimer(300));
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, AWindowNeverPaintedStillGetsItsWorkDone)
{
    using namespace std::chrono_literals;
    QWidget window;
    window.show();
    window.hide();
    int runs = 0;
    AfterFirstPaint::run(window, [&] { ++runs; }, 50ms);
    EXPECT_TRUE(waitFor([&] { return runs > 0; }));
    ASSERT_TRUE(waitOutTimer(50)); // the latest moment passes too
    EXPECT_EQ(runs, 1);
}
