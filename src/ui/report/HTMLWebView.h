#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class WebView;

// The HTML source report as the results view shows it: a web view without a background of its
// own, whose page may copy to the clipboard and never leaves the report. A clicked web link opens
// in the user's browser through a hook tests replace; every other navigation is refused. A page
// is loaded only when its text changed, so an unrelated update keeps the reader's timecode
// toggle. The web engine is loaded when the view is first shown, not when it is made; it takes
// seconds to start, and its view is black until it has drawn, so a line on the window's own
// colour stands in until the first page has loaded.
// GUI thread; owned by the results view's body.
class HTMLWebView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HTMLWebView)

public:
    using OpenURL = std::function<void(const QUrl &)>;

    explicit HTMLWebView(QWidget *parent = nullptr);

    void setHtml(const QString &html);
    QString html() const { return m_html; }
    // Where a clicked link goes; the user's browser by default.
    void setOpenURL(OpenURL open) { m_open = std::move(open); }
    // The web view, once the view was shown; null before, or when the engine is missing.
    WebView *webView() const { return m_view; }

Q_SIGNALS:
    // A page load ended. A refused navigation also ends one, with ok false: the report stays.
    void pageLoaded(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadIfChanged();

    QString m_html;
    bool m_loaded = false;
    WebView *m_view = nullptr;
    QLabel *m_missing = nullptr;
    QLabel *m_starting = nullptr;
    QStackedLayout *m_stack = nullptr;
    OpenURL m_open;
};
