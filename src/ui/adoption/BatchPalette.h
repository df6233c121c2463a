#pragma once

#include "core/adoption/BatchTone.h"

#include <QColor>

class QWidget;

// The batch adoption sheet's colours: its tones as colours for a widget, the fixed sRGB values
// shared by its rows, strip and badges, and the palette's label styles for the rest. GUI thread.
namespace BatchPalette {

QColor color(BatchTone tone, const QWidget *w);
// `color` at `percent` opacity.
QColor faded(QColor color, int percent);

} // namespace BatchPalette
