// The web view comes from a module loaded the first time a window asks for one, and shows a page.

#include "WaitFor.h"

#include "ui/widgets/WebView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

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
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), kEventLimitMs));
}

TEST(WebView, AsRootWithTheEngineSandboxOnNoViewIsMadeAndTheProcessLives)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root starts the engine without its sandbox";
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The engine would end the process here; the window gets nothing and shows its text instead.
    EXPECT_EQ(std::unique_ptr<WebView>(WebView::create()), nullptr);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    std::unique_ptr<WebView> view(WebView::create());
    EXPECT_NE(view, nullptr);
    view.reset();
    if (!sandbox.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    if (flags.isNull())
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
