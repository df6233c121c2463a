#include "ui/shell/DeferredIconStyle.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <memory>

namespace {

bool imageFormatPluginLoaded()
{
    bool loaded = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/"))
                *static_cast<bool *>(found) = true;
            return 0;
        },
        &loaded);
    return loaded;
}

} // namespace

// A main window's menu bar is built before the window's first picture; its overflow button's icon
// is read when the button is first drawn, and then it is the platform style's own.
TEST(DeferredIconStyle, AMenuBarIsBuiltWithoutTheImagePluginsAndItsOverflowIconIsTheStylesOwn)
{
    ASSERT_FALSE(imageFormatPluginLoaded()) << "nothing in this process read an image yet";
    const QString name = QApplication::style()->name();
    auto *style = new DeferredIconStyle(QStyleFactory::create(name));
    QApplication::setStyle(style);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    EXPECT_FALSE(imageFormatPluginLoaded());

    std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = style->standardIcon(which);
        const QIcon own = plain->standardIcon(which);
        ASSERT_FALSE(deferred.isNull());
        EXPECT_EQ(deferred.actualSize(QSize(32, 32)), own.actualSize(QSize(32, 32)));
        EXPECT_EQ(deferred.pixmap(16).toImage(), own.pixmap(16).toImage()) << which;
    }
    // Every other icon is the style's, unchanged.
    EXPECT_EQ(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
              plain->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}
