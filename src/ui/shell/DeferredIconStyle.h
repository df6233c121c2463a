#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, except that the icons of the overflow buttons that
// every menu bar and tool bar makes when it is built are read only when one is first drawn. Read at
// once, the first of them loaded every image-format plug-in (and the libraries behind them) before
// the main window's first picture, for a button shown only when the menus overflow. GUI thread.
class DeferredIconStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of `base`.
    explicit DeferredIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
