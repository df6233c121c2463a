/*
 * Keeps the latest HTML text and hands it to a web view that is created on the first show event.
 * Text set earlier waits in m_html: setHtml and showEvent both end in loadIfChanged, which sends
 * each new text once. A stacked layout keeps a waiting label in front until a load ends, and a
 * plain label stands in for good when no view could be created.
 */
#include "ui/report/HTMLWebView.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/WebView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

HTMLWebView::HTMLWebView(QWidget *parent)
    : QWidget(parent)
    , m_open([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void HTMLWebView::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    m_loaded = false;
    loadIfChanged();
}

void HTMLWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events repeat; whichever of the view or the label was made the first time stays.
    if (!m_view && !m_missing) {
        m_view = WebView::create(this);
        if (!m_view) {
            m_missing = MainStyle::label(QStringLiteral("the HTML preview needs the web engine — "
                                                        "“save to file...” writes the HTML report"),
                                         12, MainStyle::Tone::Secondary, QFont::Normal, this);
            m_missing->setAlignment(Qt::AlignCenter);
            m_missing->setWordWrap(true);
            layout()->addWidget(m_missing);
            return;
        }
        WebView::PageRules rules;
        rules.windowBackground = true;
        rules.clipboardAccess = true;
        // The guarded pointer covers a callback that comes after this widget is gone. m_open is
        // read at the click, so a hook set later still applies.
        rules.onLinkClicked = [self = QPointer<HTMLWebView>(this)](const QUrl &url) {
            if (self && self->m_open)
                self->m_open(url);
        };
        rules.onLoadFinished = [self = QPointer<HTMLWebView>(this)](bool ok) {
            if (!self)
                return;
            self->m_stack->setCurrentWidget(self->m_view);
            Q_EMIT self->pageLoaded(ok);
        };
        m_view->setPageRules(std::move(rules));
        m_starting = MainStyle::label(QStringLiteral("preparing the HTML view…"), 12, MainStyle::Tone::Secondary,
                                      QFont::Normal, this);
        m_starting->setObjectName(QStringLiteral("htmlStarting"));
        m_starting->setAlignment(Qt::AlignCenter);
        m_stack = new QStackedLayout;
        m_stack->addWidget(m_starting);
        m_stack->addWidget(m_view);
        m_stack->setCurrentWidget(m_starting);
        static_cast<QVBoxLayout *>(layout())->addLayout(m_stack);
    }
    loadIfChanged();
}

void HTMLWebView::loadIfChanged()
{
    if (!m_view || m_loaded)
        return;
    // Set before the call: the flag means handed over, not finished loading.
    m_loaded = true;
    m_view->showPage(m_html.toUtf8());
}
