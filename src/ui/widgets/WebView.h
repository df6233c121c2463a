#pragma once

#include <QByteArray>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

// A page of HTML shown in a window (the HTML report, help pages). The web engine is large: linked
// into the program it alone would make every start several times slower and heavier, so it lives
// in a module of its own that is loaded the first time a window asks for a web view. Where the
// module or the engine is missing, create() gives nothing and the window shows its text another
// way. GUI thread only; the view belongs to its parent widget.
//
// The engine asks for contexts shared application-wide (Qt::AA_ShareOpenGLContexts) before the
// application object exists; that would make a global drawing context at every start (over a
// second with software rendering), so it is not set: the module makes that context when the first
// view is made, and the engine warns once that it was loaded late.
class WebView : public QWidget
{
public:
    using QWidget::QWidget;

    virtual void setHtml(const QString &html, const QUrl &baseUrl = QUrl()) = 0;
    virtual void load(const QUrl &url) = 0;

    // How a view that shows a page made from outside data behaves.
    struct PageRules
    {
        // The page lies on the window's own colour instead of white, so a page without a
        // background of its own looks part of the window. Not a transparent page: without a
        // compositing GPU (X11 with software drawing) the engine then draws nothing at all.
        bool windowBackground = false;
        bool clipboardAccess = false; // the page's scripts may copy to the clipboard
        // Set: the view stays on the page it was given. A clicked http or https link is handed
        // here instead of being followed; every other navigation is refused.
        std::function<void(const QUrl &)> onLinkClicked;
        std::function<void(bool ok)> onLoadFinished;
    };
    virtual void setPageRules(PageRules rules) = 0;
    // Shows `html` (UTF-8) served from memory under the module's own scheme: unlike setHtml() it
    // knows no size limit. The scheme is not a local one, so the page may load web images.
    virtual void showPage(const QByteArray &html) = 0;
    // Runs `script` in the shown page; `result` gets its value on the GUI thread.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> result) = 0;

    // A new view, loading the module on first use; null when it cannot be loaded.
    static WebView *create(QWidget *parent = nullptr);
    // Whether the module was loaded into this process (it never is before the first create()).
    static bool moduleLoaded();
};

// The one function the module exports, by this name, unmangled.
extern "C" {
using CreateWebViewFunction = WebView *(*)(QWidget *parent);
}
inline constexpr char createWebViewSymbol[] = "corvantis_create_web_view";
