// The web view module: the one place that links the web engine. The program loads it the first
// time a window shows a web view (widgets/WebView.h), so a start that shows none never pays for
// the engine.

#include "widgets/WebView.h"

#include <QVBoxLayout>
#include <QWebEngineView>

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

} // namespace

extern "C" Q_DECL_EXPORT WebView *corvantis_create_web_view(QWidget *parent)
{
    return new WebEngineView(parent);
}
