#include "ui/widgets/Symbols.h"

#include <QImage>
#include <gtest/gtest.h>

// Symbols are drawn once and handed out again: a symbol asked for in another colour, size or
// scale must be drawn for it, never taken from what was drawn for an earlier request.
TEST(SymbolsTest, EachColourSizeAndScaleIsDrawnForItself)
{
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    const QImage first = Symbols::pixmap(Symbol::CheckmarkCircleFill, red, 14).toImage();
    const struct
    {
        const char *what;
        QColor color;
        int size;
        qreal scale;
        QSize pixels;
        bool sameAsFirst;
    } cases[] = {
        {"the same request", red, 14, 1.0, QSize(14, 14), true},
        {"another colour", blue, 14, 1.0, QSize(14, 14), false},
        {"another size", red, 20, 1.0, QSize(20, 20), false},
        {"another scale", red, 14, 2.0, QSize(28, 28), false},
    };
    for (const auto &c : cases) {
        const QPixmap pm = Symbols::pixmap(Symbol::CheckmarkCircleFill, c.color, c.size, c.scale);
        EXPECT_EQ(pm.size(), c.pixels) << c.what;
        EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), c.scale) << c.what;
        EXPECT_EQ(pm.toImage() == first, c.sameAsFirst) << c.what;
    }
    // The blue one is blue where the red one is red.
    const QImage blueOne = Symbols::pixmap(Symbol::CheckmarkCircleFill, blue, 14).toImage();
    const QColor centreRed = first.pixelColor(7, 3);
    const QColor centreBlue = blueOne.pixelColor(7, 3);
    ASSERT_GT(centreRed.alpha(), 0);
    EXPECT_GT(centreRed.red(), centreRed.blue());
    EXPECT_GT(centreBlue.blue(), centreBlue.red());
}
