#pragma once

#include "ui/widgets/Symbols.h"

class QFrame;
class QLabel;
class QString;
class QWidget;

// What the banners over the history list share: a tinted frame and a leading symbol.
namespace BannerStyle {

// Names the frame and fills it with the colour.
void tint(QFrame *frame, const QString &name, const QString &rgba);
// The banner's leading symbol, in the text colour of its 11-pixel line.
QLabel *symbol(Symbol symbol, QWidget *banner);

} // namespace BannerStyle
