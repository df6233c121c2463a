// The HTML report in a real web view: the page's own scripts, what data from outside can and
// cannot do inside it, pages larger than the engine's inline limit, links and preview images.

#include "core/base/Endpoints.h"
#include "core/report/HTMLReport.h"
#include "LocalHttpServer.h"
#include "WaitFor.h"
#include "ui/report/HTMLWebView.h"
#include "ui/widgets/WebView.h"

#include <QClipboard>
#include <QLabel>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ProjectAnalysis;

namespace {

// Filename and video id stay empty, so the page has just the name, title and address to work from.
MatchedSource source(const QString &name, const QString &title, const QString &url)
{
    MatchedSource s;
    s.displayName = name;
    s.fullTitle = title;
    s.sourceURL = url;
    s.timelineAppearances = {{0, 48}};
    return s;
}

ReportEnv env()
{
    ReportEnv e;
    e.makerAddress = QStringLiteral("https://example.org/maker");
    return e;
}

class HTMLWebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's sandbox refuses to run as root, as the test machines do.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        view.resize(1000, 700);
        view.show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // webView() without a null check of their own.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventLimitMs));
        ASSERT_NE(view.webView(), nullptr);
    }
    // Overrides hold for the whole process. Left in place, one would send later tests to a local
    // server that is already gone.
    void TearDown() override { Endpoints::clearOverrides(); }

    // Loads `html` and waits for the page to be ready.
    void show(const QString &html)
    {
        // The spy is connected before the text is set, so its first entry belongs to the load
        // started here. That entry's bool tells whether the load succeeded.
        QSignalSpy loaded(&view, &HTMLWebView::pageLoaded);
        view.setHtml(html);
        ASSERT_TRUE(loaded.wait(60000));
        ASSERT_TRUE(loaded.first().first().toBool());
    }

    // Turns the engine's asynchronous call into a plain return value by running a nested event
    // loop until the answer comes. If none comes within 30 seconds the test fails with the
    // script's text, and the value stays invalid, which reads as 0, false or an empty string.
    QVariant js(const QString &script)
    {
        QVariant value;
        bool done = false;
        QEventLoop loop;
        view.webView()->runJavaScript(script, [&](const QVariant &v) {
            value = v;
            done = true;
            loop.quit();
        });
        // The loop is the timer's receiver, so a timer still pending when this call returns dies
        // with the loop and cannot disturb a later call.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // If the answer had already come, quit() would have been called before exec() and had no
        // effect, and the loop would then wait for the timer.
        if (!done)
            loop.exec();
        EXPECT_TRUE(done) << script.toStdString();
        return value;
    }

    HTMLWebView view;
};

} // namespace

TEST_F(HTMLWebViewTest, DataFromOutsideMakesNoMarkupNoScriptAndNoOtherLink)
{
    ReportState state;
    state.result.projectName = QStringLiteral("Pier <i>cut</i>");
    // Each value aims at another place in the page: the project name and the first title at plain
    // text, the first address at an href, the second title at a quoted attribute, and the third
    // address at the link's scheme.
    state.result.sources = {
        source(QStringLiteral("A & B<"), QStringLiteral("<script>document.title='owned'</script>"),
               QStringLiteral("https://example.org/watch?q=\"><b onmouseover=alert(1)>x</b>")),
        source(QStringLiteral("\"/?#"), QStringLiteral("t\" onclick=\"alert(1)"), QStringLiteral("https://vimeo.com/1")),
        source(QStringLiteral("cam"), QStringLiteral("two"), QStringLiteral("javascript:alert(1)")),
    };
    // The mixed case shows that the scheme is judged without regard to case, as a browser reads
    // it.
    state.result.stockSources = {source(QStringLiteral("S"), QStringLiteral("s"), QStringLiteral("JavaScript:alert(2)"))};
    state.result.unidentifiedFiles = {QStringLiteral("<b>x</b>.mov")};
    state.result.disconnectedVolumes = {QStringLiteral("<b>x</b>")};
    show(htmlReport(state, env()));

    // The one script is the page's own. A title taken as markup would make it two.
    EXPECT_EQ(js(QStringLiteral("document.scripts.length")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('b, i').length")).toInt(), 0);
    // Lists the event attributes of the whole page as "id:name". The page's own toggle has the one
    // expected entry, and a handler that came in with the data would lengthen the list.
    EXPECT_EQ(js(QStringLiteral(
                  "Array.from(document.querySelectorAll('*')).flatMap(e => Array.from(e.attributes)"
                  ".filter(a => a.name.startsWith('on')).map(a => e.id + ':' + a.name)).join(',')"))
                  .toString(),
              QStringLiteral("tcToggle:onclick"));
    EXPECT_EQ(js(QStringLiteral("Array.from(document.querySelectorAll('a[href]')).filter(a => { const h = "
                                "a.getAttribute('href'); return h !== '' && !h.startsWith('http:') && "
                                "!h.startsWith('https:'); }).length"))
                  .toInt(),
              0);
    // The first two sources have web addresses and give two links. The third source and the stock
    // source have script addresses and give none. With the creator link and the footer's, that
    // makes 2 + 1 + 1 = 4.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('a[href]').length")).toInt(), 4)
        << "two source links, one creator link and the footer's";
    EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("Pier <i>cut</i> — Source Report"));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('.source-title').textContent")).toString(),
              QStringLiteral("A & B< - <script>document.title='owned'</script>"));
    // Index 1 is the second source. The value comes back whole, so its quote was escaped and did
    // not end the attribute early.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('.copy-btn')[1].getAttribute('data-title')")).toString(),
              QStringLiteral("t\" onclick=\"alert(1)"));
    // The creator's name becomes one path segment. Unescaped, its "?" would begin a query and its
    // "#" a fragment.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('.creator-link')[0].getAttribute('href')")).toString(),
              QStringLiteral("https://vimeo.com/%22%2F%3F%23"));
    // Row 2 is the third source, whose refused address still appears as readable text in the
    // fourth cell.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('tbody tr')[2].cells[3].textContent")).toString(),
              QStringLiteral("javascript:alert(1)"));
    EXPECT_TRUE(js(QStringLiteral("document.querySelector('.unidentified').textContent")).toString().contains(
        QStringLiteral("unavailable volumes (<b>x</b>)")));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('.unidentified li').textContent")).toString(),
              QStringLiteral("<b>x</b>.mov"));
}

TEST_F(HTMLWebViewTest, TimecodeToggleAndCopyButton)
{
    ReportState state;
    state.result.sources = {source(QStringLiteral("cam"), QStringLiteral("Harbour & night"),
                                   QStringLiteral("https://example.org/v?a=1&b=\"2\""))};
    show(htmlReport(state, env()));

    // The computed style is read and not just the class, so the stylesheet rule behind the toggle
    // is tested too.
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('.timecodes')).display")).toString(),
              QStringLiteral("none"));
    js(QStringLiteral("document.getElementById('tcToggle').click()"));
    EXPECT_TRUE(js(QStringLiteral("document.querySelector('table').classList.contains('timecodes-visible')")).toBool());
    EXPECT_EQ(js(QStringLiteral("document.getElementById('tcToggle').textContent")).toString(),
              QStringLiteral("hide timecodes"));
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('.timecodes')).display")).toString(),
              QStringLiteral("block"));

    // The same text again does not reload the page: the reader's toggle stays. A reload is asked
    // for, or not, as the text is set.
    QSignalSpy loaded(&view, &HTMLWebView::pageLoaded);
    view.setHtml(view.html());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(js(QStringLiteral("document.querySelector('table').classList.contains('timecodes-visible')")).toBool());

    // Cleared first, so that text left from earlier cannot satisfy the wait below.
    QGuiApplication::clipboard()->clear();
    js(QStringLiteral("document.querySelector('.copy-btn').click()"));
    // The address comes first, then "name - title" on its own line. The ampersands and quotes are
    // plain characters again, though the page had to escape them.
    const QString copied = QStringLiteral("https://example.org/v?a=1&b=\"2\"\ncam - Harbour & night");
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == copied; }))
        << QGuiApplication::clipboard()->text().toStdString();
    // This has to be read before the wait below, because the label goes back to "copy" by itself.
    EXPECT_EQ(js(QStringLiteral("document.querySelector('.copy-btn').textContent")).toString(), QStringLiteral("copied!"));
    ASSERT_TRUE(waitFor([&] {
        return js(QStringLiteral("document.querySelector('.copy-btn').textContent")).toString() == QStringLiteral("copy");
    }));
    EXPECT_FALSE(js(QStringLiteral("document.querySelector('.copy-btn').classList.contains('copied')")).toBool());
}

TEST_F(HTMLWebViewTest, APageOverTwoMegabytesShowsItsLastRow)
{
    ReportState state;
    // At 400 characters each, 4000 titles come to 1.6 million bytes when written once. The rest
    // has to come from addresses and markup, so the size is asserted before the page is used.
    const int rows = 4000;
    for (int n = 0; n < rows; ++n)
        state.result.sources.append(source(QStringLiteral("creator %1").arg(n), QString(400, u'x'),
                                           QStringLiteral("https://example.org/clip/%1").arg(n)));
    const QString html = htmlReport(state, env());
    ASSERT_GT(html.toUtf8().size(), 2 * 1024 * 1024);
    show(html);
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('tbody tr').length")).toInt(), rows);
    // Rows are numbered from 1, so the last number equals the row count. Together with the footer
    // this shows that the page arrived to its end.
    EXPECT_EQ(js(QStringLiteral("document.querySelector('tbody tr:last-child .num').textContent")).toString(),
              QString::number(rows));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('.footer') !== null")).toBool(), true);
}

TEST_F(HTMLWebViewTest, AClickedLinkGoesToTheHookAndThePageStays)
{
    QList<QUrl> opened;
    view.setOpenURL([&opened](const QUrl &url) { opened.append(url); });
    ReportState state;
    state.result.sources = {source(QStringLiteral("cam"), QStringLiteral("one"), QStringLiteral("https://example.org/clip/1"))};
    show(htmlReport(state, env()));
    const QString before = js(QStringLiteral("location.href")).toString();

    // Created after the first load, so it records just the navigations that follow.
    QSignalSpy loaded(&view, &HTMLWebView::pageLoaded);
    js(QStringLiteral("document.querySelector('tbody a').click()"));
    // The engine decides on a navigation asynchronously, so the hook is called some time after the
    // click has returned.
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; })) << opened.size();
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.org/clip/1")));
    // Any other navigation is refused without reaching the hook.
    js(QStringLiteral("location.href = 'file:///etc/passwd'"));
    js(QStringLiteral("location.href = 'data:text/html,<p>elsewhere</p>'"));
    // A link clicked after them reaches the hook once they have been decided.
    js(QStringLiteral("document.querySelector('tbody a').click()"));
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; })) << opened.size();
    // Had one of the refused addresses reached the hook, it would have come before the second
    // click, and the last entry would differ from the first.
    EXPECT_EQ(opened.last(), opened.first());
    for (const QList<QVariant> &signal : std::as_const(loaded))
        EXPECT_FALSE(signal.first().toBool()) << "a refused navigation ends without a new page";
    EXPECT_EQ(js(QStringLiteral("location.href")).toString(), before);
    EXPECT_EQ(js(QStringLiteral("document.querySelector('.source-title').textContent")).toString(),
              QStringLiteral("cam - one"));
}

TEST_F(HTMLWebViewTest, PreviewImagesComeFromTheThumbnailHost)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The body need not be a picture, as the test looks at the request and not at what is drawn.
    server.setFile(QStringLiteral("/vi/abcdefghijk/mqdefault.jpg"), QByteArray("not really a jpeg"), 200, "image/jpeg");
    // Set before the page is built and loaded, so that the preview request goes to the local
    // server. The source has no video id of its own, so the "abcdefghijk" in the requested path
    // comes from the "v" parameter of its address.
    Endpoints::setOverride(Endpoint::VideoThumbnails, server.url());
    ReportState state;
    state.result.sources = {source(QStringLiteral("cam"), QStringLiteral("one"),
                                   QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"))};
    show(htmlReport(state, env()));
    EXPECT_TRUE(waitFor([&] { return server.requests().contains(QStringLiteral("GET /vi/abcdefghijk/mqdefault.jpg")); }))
        << server.requests().join(u'\n').toStdString();
}

// The engine takes seconds to start, and its view is black until it has drawn: until the first
// page has loaded a line on the window's colour stands in for it.
TEST_F(HTMLWebViewTest, ALineStandsInForTheViewUntilItsFirstPageHasLoaded)
{
    auto *starting = view.findChild<QLabel *>(QStringLiteral("htmlStarting"));
    ASSERT_NE(starting, nullptr);
    if (!view.webView()->isVisible()) {
        EXPECT_TRUE(starting->isVisible());
        QSignalSpy loaded(&view, &HTMLWebView::pageLoaded);
        ASSERT_TRUE(loaded.wait(60000));
    }
    EXPECT_TRUE(view.webView()->isVisible());
    EXPECT_FALSE(starting->isVisible());
    // A later page must leave the view showing.
    show(QStringLiteral("<p>report</p>"));
    EXPECT_TRUE(view.webView()->isVisible());
}
