/*
 * Follows one icon filter through the life of several windows and checks which icon each native
 * window ends up with. Windows are shown before and after the filter is installed, and icons are
 * compared by cache key, since QIcon has no equality operator.
 */
#include "app/WindowIconFilter.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QIcon drawing(QColor colour)
{
    // Larger than the largest size expected of the filter, 128, so its sizes can be scaled down
    // from it.
    QPixmap pixmap(256, 256);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The icon the windowing system was handed for the window (the application's, when it has none
// of its own).
QIcon sentIcon(QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->icon() : QIcon();
}

} // namespace

TEST(WindowIconFilter, WindowsOnScreenAndShownLaterGetTheIconButPopupsAndOwnIconsDoNot)
{
    ASSERT_TRUE(QApplication::windowIcon().isNull()) << "the application keeps no icon of its own";
    QWidget early;
    early.show();
    QWidget hidden;
    // Asking for the id creates the native window without showing it, so the null icon expected
    // below is not merely that of a missing window handle.
    hidden.winId();

    WindowIconFilter filter(drawing(Qt::red));
    qApp->installEventFilter(&filter);
    const qint64 key = filter.icon().cacheKey();
    EXPECT_EQ(sentIcon(early).cacheKey(), key) << "a window already on screen";
    EXPECT_TRUE(sentIcon(hidden).isNull()) << "a window not shown yet waits for its showing";
    EXPECT_EQ(filter.icon().availableSizes().size(), 6);
    EXPECT_EQ(filter.icon().availableSizes().last(), QSize(128, 128));

    hidden.show();
    EXPECT_EQ(sentIcon(hidden).cacheKey(), key);

    QDialog dialog(&early);
    dialog.show();
    EXPECT_EQ(sentIcon(dialog).cacheKey(), key) << "a dialog over a window";

    const QIcon own = drawing(Qt::blue);
    QWidget owned;
    owned.setWindowIcon(own);
    owned.show();
    EXPECT_EQ(sentIcon(owned).cacheKey(), own.cacheKey()) << "a window's own icon stays";

    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    // Unlike exec(), popup() returns at once, so the menu can be examined while open.
    menu.popup(QPoint(0, 0));
    EXPECT_TRUE(sentIcon(menu).isNull()) << "a popup shows no icon";
    menu.close();

    // Made again for a window that is shown again, the native window gets the icon again.
    hidden.hide();
    hidden.setParent(nullptr, Qt::Window | Qt::WindowTitleHint);
    hidden.show();
    EXPECT_EQ(sentIcon(hidden).cacheKey(), key);
}
