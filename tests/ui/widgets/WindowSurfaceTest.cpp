#include "ui/widgets/WindowSurface.h"

#include "WaitFor.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that paints itself in one colour and counts its paints.
class Plain final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(200, 40, 90));
    }
};

QImage storeImage(QWidget *window)
{
    const auto *image = window->backingStore() ? dynamic_cast<const QImage *>(window->backingStore()->paintDevice())
                                               : nullptr;
    return image ? image->copy() : QImage();
}

} // namespace

// A window is prepared as it is shown, before its first paint: its store takes the window's size
// then, so the paint makes no second one. A window not shown, or a widget inside one, is left as
// it is.
TEST(WindowSurfaceTest, AShownWindowsStoreTakesItsSizeAndNoOtherIsTouched)
{
    const struct
    {
        const char *what;
        bool shown;
        bool child;
        QSize storeSize;
    } cases[] = {
        {"a window shown", true, false, QSize(321, 123)},
        {"a window not shown", false, false, QSize()},
        {"a widget inside a shown window", true, true, QSize()},
    };
    for (const auto &c : cases) {
        auto window = std::make_unique<Plain>();
        window->resize(321, 123);
        auto *child = new QWidget(window.get());
        child->resize(50, 50);
        if (c.shown)
            window->show();
        // The store of a window shown is sized by its first paint otherwise: nothing has run yet.
        if (window->backingStore())
            ASSERT_FALSE(window->backingStore()->size().isValid()) << c.what;
        WindowSurface::prepare(c.child ? child : window.get());
        const QSize got = window->backingStore() ? window->backingStore()->size() : QSize();
        EXPECT_EQ(got, c.storeSize) << c.what;
    }
    WindowSurface::prepare(nullptr);
}

// Mapping the store's pages writes nothing: a window prepared again once painted keeps its pixels,
// and a window prepared before its first paint shows what it paints.
TEST(WindowSurfaceTest, PreparingLeavesWhatIsPaintedAlone)
{
    Plain window;
    window.resize(300, 200);
    window.show();
    WindowSurface::prepare(&window);
    ASSERT_TRUE(waitFor([&window] { return window.paints > 0; }));
    const QImage painted = storeImage(&window);
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.pixelColor(150, 100), QColor(200, 40, 90));

    WindowSurface::prepare(&window);
    EXPECT_EQ(storeImage(&window), painted);
    EXPECT_EQ(window.backingStore()->size(), QSize(300, 200));
}
