// The bookmarklet, clicked in a real web engine on a page served from this machine, hands that
// page's address to the application whole, however odd the address.
#include "WaitFor.h"

#include "app/URLHandOver.h"

#include "core/support/BookmarkletPage.h"
#include "LocalHttpServer.h"
#include "TempHome.h"
#include "ui/widgets/WebView.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Stands in for the desktop's handler of the corvantis scheme.
class SchemeCatcher : public QObject
{
    Q_OBJECT

public:
    SchemeCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("corvantis"), this, "open"); }
    ~SchemeCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("corvantis")); }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class BookmarkletHandOverTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The engine's sandbox refuses to run as root, as the test machines do.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // Loads `url` into a shown view and waits for the page.
    bool load(WebView &view, const QUrl &url)
    {
        m_loaded.reset();
        WebView::PageRules rules;
        // The view keeps the callback; it outlives this call, the fixture does not.
        rules.onLoadFinished = [this](bool ok) { m_loaded = ok; };
        view.setPageRules(std::move(rules));
        view.load(url);
        return QTest::qWaitFor([this] { return m_loaded.has_value(); }, kEventLimitMs) && *m_loaded;
    }

    static QVariant run(WebView &view, const QString &script)
    {
        QVariant value;
        bool done = false;
        view.runJavaScript(script, [&](const QVariant &result) {
            value = result;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventLimitMs));
        return value;
    }

    // The widget that takes the view's mouse input.
    static QWidget *inputWidget(WebView &view)
    {
        for (QWidget *w : view.findChildren<QWidget *>()) {
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("QWebEngineView"))
                return w->focusProxy() ? w->focusProxy() : w;
        }
        return nullptr;
    }

    std::optional<bool> m_loaded;

    static void grabIfAsked(WebView &view, const char *name)
    {
        const QString folder = qEnvironmentVariable("CORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Only for a person to look at: the engine paints a loaded page on its own frames, which
        // nothing here can wait for.
        QTest::qWait(300);
        view.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }
};

TEST_F(BookmarkletHandOverTest, TheLinkSendsThePagesAddressWhole)
{
    const QString pagePath = BookmarkletPage::pagePath();
    ASSERT_TRUE(BookmarkletPage::write(pagePath));
    std::unique_ptr<WebView> view(WebView::create());
    ASSERT_NE(view, nullptr);
    view->resize(900, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), kEventLimitMs));

    // The written page, as the browser reads it.
    ASSERT_TRUE(load(*view, QUrl::fromLocalFile(pagePath)));
    EXPECT_EQ(run(*view, QStringLiteral("document.title")).toString(), QStringLiteral("install Corvantis bookmarklet"));
    EXPECT_EQ(run(*view, QStringLiteral("document.querySelector('a.bookmark-link').getAttribute('href')")).toString(),
              BookmarkletPage::bookmarklet());
    EXPECT_EQ(run(*view, QStringLiteral("document.querySelector('a.bookmark-link').textContent")).toString(),
              QStringLiteral("↓ send to Corvantis"));
    grabIfAsked(*view, "bookmarklet-page.png");

    // The same page served from this machine under an address with every awkward character.
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QString servedPath = QStringLiteral("/clips/a%20b+c/%C3%A9t%C3%A9");
    server.setFile(servedPath, BookmarkletPage::pageText(), 200, "text/html; charset=utf-8");
    const QUrl odd(server.address(servedPath) + QStringLiteral("?q=rain%20+storm&who=J%C3%BCrgen&x=1?2#part 2"));
    ASSERT_TRUE(load(*view, odd));
    const QString href = run(*view, QStringLiteral("location.href")).toString();
    for (const char *part : {"&", "?", "#", "+", "%20", "%C3%A9", "%C3%BC"})
        ASSERT_TRUE(href.contains(QLatin1String(part))) << href.toStdString() << " lacks " << part;

    // A user's click on the link runs the bookmarklet in this page.
    SchemeCatcher caught;
    const QVariantList box =
        run(*view, QStringLiteral("(function(){var r=document.querySelector('a.bookmark-link').getBoundingClientRect();"
                                  "return [r.left + r.width / 2, r.top + r.height / 2];})()"))
            .toList();
    ASSERT_EQ(box.size(), 2);
    QWidget *input = inputWidget(*view);
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(box.at(0).toInt(), box.at(1).toInt()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caught.urls.isEmpty(); }, kEventLimitMs)) << "no corvantis address asked for";

    ASSERT_EQ(caught.urls.size(), 1);
    const QString raw = caught.urls.first().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(raw.startsWith(QStringLiteral("corvantis://download?url="))) << raw.toStdString();
    const IncomingURL incoming = parseIncomingURL(raw);
    EXPECT_EQ(incoming.outcome, IncomingURLOutcome::OpenAddress);
    EXPECT_EQ(incoming.address, href);
    // The bookmarklet left the page as it was.
    EXPECT_EQ(run(*view, QStringLiteral("location.href")).toString(), href);
}

} // namespace

#include "BookmarkletHandOverTest.moc"
