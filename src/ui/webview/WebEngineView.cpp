// The web view module: the one place that links the web engine. The program loads it the first
// time a window shows a web view (widgets/WebView.h), so a start that shows none never pays for
// the engine.

#include "widgets/WebView.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineView>

// Qt's own hook for the application-wide context, which the engine renders through.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

class WebEngineView final : public WebView
{
public:
    explicit WebEngineView(QWidget *parent)
        : WebView(parent)
        , m_view(new QWebEngineView(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
    }

    void setHtml(const QString &html, const QUrl &baseUrl) override { m_view->setHtml(html, baseUrl); }
    void load(const QUrl &url) override { m_view->load(url); }

private:
    QWebEngineView *m_view;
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
    ensureSharedContext();
    return new WebEngineView(parent);
}
