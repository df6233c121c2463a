#include "ui/widgets/WebView.h"

#include "core/base/ModuleLoader.h"

#include <QLoggingCategory>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcWebView, "corvantis.webview")

CreateWebViewFunction g_create = nullptr;
bool g_tried = false;

CreateWebViewFunction resolveModule()
{
    if (g_tried)
        return g_create;
    g_tried = true;
    // The module stays loaded for the life of the process: its views may be anywhere.
    g_create = reinterpret_cast<CreateWebViewFunction>(
        ModuleLoader::resolve(QStringLiteral("corvantis_webview"), CORVANTIS_WEBVIEW_BUILD_PATH, createWebViewSymbol));
    if (g_create)
        return g_create;
    qCWarning(lcWebView) << "no web view module could be loaded; pages show as plain text";
    return nullptr;
}

} // namespace

WebView *WebView::create(QWidget *parent)
{
    // The engine will not start as root with its sandbox on: it ends the whole process, and every
    // download and open sheet with it. The window shows its text another way instead.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        && !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"))) {
        qCWarning(lcWebView) << "the web engine does not run as root with its sandbox on; pages show as plain text";
        return nullptr;
    }
    const CreateWebViewFunction create = resolveModule();
    return create ? create(parent) : nullptr;
}

bool WebView::moduleLoaded()
{
    return g_create != nullptr;
}
