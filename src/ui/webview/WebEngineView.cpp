// The web view module: the one place that links the web engine. The program loads it the first
// time a window shows a web view (widgets/WebView.h), so a start that shows none never pays for
// the engine.

#include "ui/widgets/WebView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <mutex>

// Qt's own hook for the application-wide context, which the engine renders through.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// Pages shown with showPage() are served from memory under this scheme.
constexpr char pageScheme[] = "corvantis-page";

// The engine takes schemes only before its first object exists. The program never links the
// engine, so the module registers its scheme when it makes its first view, which comes before
// any other use of the engine in the process. Not a local scheme: a local page loads no web image.
void registerPageScheme()
{
    QWebEngineUrlScheme scheme(pageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::Flags());
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The pages of every live view, keyed by the path of their address; the engine asks for them on
// the GUI thread.
class PageSchemeHandler final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void put(const QString &key, const QByteArray &html) { m_pages.insert(key, html); }
    void remove(const QString &key) { m_pages.remove(key); }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const auto page = m_pages.constFind(job->requestUrl().path());
        if (job->requestMethod() != "GET" || page == m_pages.cend()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(*page);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html", buffer);
    }

private:
    QHash<QString, QByteArray> m_pages;
};

PageSchemeHandler &pageHandler()
{
    // Lives as long as the process: the default profile may ask for a page until the very end.
    static PageSchemeHandler *handler = [] {
        auto *made = new PageSchemeHandler;
        QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(pageScheme, made);
        return made;
    }();
    return *handler;
}

// A page that, once ruled, stays on the address it was given: a clicked web link goes to the
// owner's handler, and anything else that would leave the page is refused.
class RuledPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    QUrl shown;
    std::function<void(const QUrl &)> onLinkClicked;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!onLinkClicked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (url == shown && type != NavigationTypeLinkClicked)
            return true;
        const QString scheme = url.scheme().toLower();
        if (type == NavigationTypeLinkClicked && (scheme == u"http" || scheme == u"https")) {
            // Handed over after the engine has its answer: the handler may open a browser.
            QTimer::singleShot(0, QCoreApplication::instance(), [open = onLinkClicked, url] { open(url); });
        }
        return false;
    }
};

class WebEngineView final : public WebView
{
public:
    explicit WebEngineView(QWidget *parent)
        : WebView(parent)
        , m_view(new QWebEngineView(this))
        , m_page(new RuledPage(m_view))
        , m_id(++s_views)
    {
        m_view->setPage(m_page);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            if (m_onLoadFinished)
                m_onLoadFinished(ok);
        });
    }

    ~WebEngineView() override
    {
        QObject::disconnect(m_page, nullptr, m_view, nullptr);
        if (!m_key.isEmpty())
            pageHandler().remove(m_key);
    }

    void setHtml(const QString &html, const QUrl &baseUrl) override { m_view->setHtml(html, baseUrl); }
    void load(const QUrl &url) override { m_view->load(url); }

    void setPageRules(PageRules rules) override
    {
        m_windowBackground = rules.windowBackground;
        applyBackground();
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, rules.clipboardAccess);
        m_page->onLinkClicked = std::move(rules.onLinkClicked);
        m_onLoadFinished = std::move(rules.onLoadFinished);
    }

    void showPage(const QByteArray &html) override
    {
        const QString previous = m_key;
        m_key = QString::number(m_id) + u'-' + QString::number(++m_generation);
        pageHandler().put(m_key, html);
        if (!previous.isEmpty())
            pageHandler().remove(previous);
        const QUrl address(QLatin1String(pageScheme) + u':' + m_key);
        m_page->shown = address;
        m_page->load(address);
    }

    void runJavaScript(const QString &script, std::function<void(const QVariant &)> result) override
    {
        m_page->runJavaScript(script, [result = std::move(result)](const QVariant &value) {
            if (result)
                result(value);
        });
    }

protected:
    void changeEvent(QEvent *event) override
    {
        WebView::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyBackground();
    }

private:
    void applyBackground()
    {
        m_page->setBackgroundColor(m_windowBackground ? palette().color(QPalette::Window) : QColor(Qt::white));
    }

    static inline quint64 s_views = 0;
    QWebEngineView *m_view;
    RuledPage *m_page;
    quint64 m_id;
    quint64 m_generation = 0;
    QString m_key;
    bool m_windowBackground = false;
    std::function<void(bool)> m_onLoadFinished;
};

// The engine needs a drawing context shared by the whole application. Made at start-up it would
// cost every launch (over a second with software rendering), so the first web view makes it.
void ensureSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT WebView *corvantis_create_web_view(QWidget *parent)
{
    static std::once_flag scheme;
    std::call_once(scheme, registerPageScheme);
    ensureSharedContext();
    return new WebEngineView(parent);
}
