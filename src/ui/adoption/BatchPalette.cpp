/*
 * Turns a batch tone into a concrete colour: the label tones and the system green are looked up in
 * Symbols, while the others are fixed values that do not depend on the widget.
 */
#include "ui/adoption/BatchPalette.h"

#include "ui/widgets/Symbols.h"

namespace BatchPalette {

QColor color(BatchTone tone, const QWidget *w)
{
    switch (tone) {
    case BatchTone::Primary:
        return Symbols::primary(w);
    case BatchTone::Primary70:
        return faded(Symbols::primary(w), 70);
    case BatchTone::Secondary:
        return Symbols::secondary(w);
    case BatchTone::Tertiary:
        return Symbols::tertiary(w);
    case BatchTone::Blue:
        return QColor::fromRgbF(0.2f, 0.35f, 0.65f);
    case BatchTone::Green:
        return QColor::fromRgbF(0.3f, 0.55f, 0.38f);
    case BatchTone::Orange:
        return QColor::fromRgbF(0.75f, 0.42f, 0.1f);
    case BatchTone::Red:
        return QColor::fromRgbF(0.72f, 0.2f, 0.2f);
    case BatchTone::Purple:
        return QColor::fromRgbF(0.45f, 0.25f, 0.6f);
    case BatchTone::SystemRed:
        return QColor(0xff, 0x3b, 0x30);
    case BatchTone::SystemGreen:
        return Symbols::green();
    }
    // A tone that matches no case falls back to the primary label colour.
    return Symbols::primary(w);
}

QColor faded(QColor color, int percent)
{
    // Scales the alpha the colour already has, so a colour at 0.5 faded to 70 percent ends at
    // 0.35, not 0.7.
    color.setAlphaF(color.alphaF() * percent / 100.0f);
    return color;
}

} // namespace BatchPalette
