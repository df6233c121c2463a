#include "platform/PlatformResources.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

// The window's icon and the desktop entry's Icon= name one drawing, bundled with the program.
TEST(ApplicationIcon, TheBundledDrawingIsTheWindowsIconAndTheDesktopEntryNamesIt)
{
    initPlatformResources();
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 48, 256}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.width(), size);
        // Drawn on a rounded square: the corner is clear, the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 4)), 255) << size;
    }

    QFile entry(QStringLiteral(":/corvantis.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = entry.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Icon=corvantis"));
    EXPECT_TRUE(lines.contains("MimeType=x-scheme-handler/corvantis;"));
}
