/*
 * Fills banner frames through a style sheet and builds their icon label.
 */
#include "ui/history/BannerStyle.h"

#include <QFrame>
#include <QLabel>

namespace BannerStyle {

void tint(QFrame *frame, const QString &name, const QString &rgba)
{
    // The style sheet selects by this object name, which keeps the fill off child widgets with
    // other names.
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, rgba));
}

QLabel *symbol(Symbol symbol, QWidget *banner)
{
    auto *icon = new QLabel(banner);
    icon->setObjectName(QStringLiteral("bannerSymbol"));
    icon->setPixmap(Symbols::pixmap(symbol, Symbols::primary(banner), 12, banner->devicePixelRatioF()));
    return icon;
}

} // namespace BannerStyle
