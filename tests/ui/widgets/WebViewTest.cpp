// The web view comes from a module loaded the first time a window asks for one, and shows a page.

#include "widgets/WebView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

TEST(WebView, TheModuleIsLoadedOnlyWhenAViewIsFirstAskedFor)
{
    // The engine's sandbox refuses to run as root, as the test machines do.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    EXPECT_FALSE(WebView::moduleLoaded());
    std::unique_ptr<WebView> view(WebView::create());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WebView::moduleLoaded());
    view->setHtml(QStringLiteral("<html><body><p>report</p></body></html>"));
    view->resize(320, 240);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
}
