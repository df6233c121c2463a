#include "ui/widgets/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcWebView, "corvantis.webview")

// The installed module sits in the library folder's corvantis/ beside the program's bin/; a
// program run from the build tree finds the module where the build put it.
QStringList modulePlaces()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList places{
        QDir(programFolder).filePath(QStringLiteral("../" CORVANTIS_INSTALL_LIBDIR "/corvantis/corvantis_webview")),
        QDir(programFolder).filePath(QStringLiteral("corvantis_webview")),
    };
#ifdef CORVANTIS_WEBVIEW_BUILD_PATH
    places.append(QStringLiteral(CORVANTIS_WEBVIEW_BUILD_PATH));
#endif
    return places;
}

CreateWebViewFunction g_create = nullptr;
bool g_tried = false;

CreateWebViewFunction resolveModule()
{
    if (g_tried)
        return g_create;
    g_tried = true;
    for (const QString &place : modulePlaces()) {
        QLibrary module(place);
        if (!module.load())
            continue;
        // The module stays loaded for the life of the process: its views may be anywhere.
        g_create = reinterpret_cast<CreateWebViewFunction>(module.resolve(createWebViewSymbol));
        if (g_create)
            return g_create;
        qCWarning(lcWebView) << "the web view module has no" << createWebViewSymbol << "at" << place;
    }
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
