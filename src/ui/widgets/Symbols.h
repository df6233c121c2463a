#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QWidget;

// The small symbols of the main window, drawn with QPainter so they look the same on every
// desktop, whatever icon theme and fonts it has.
enum class Symbol {
    CheckmarkCircleFill,
    Checkmark,
    ExclamationTriangleFill,
    Clock,
    ArrowDownCircleFill,
    XmarkCircle,
    MinusCircle,
    ArrowClockwiseCircle,
    DocOnDoc,
    Plus,
    Minus,
    InfoCircle,
    Photo,
    WifiSlash,
    ChevronDown,
    PlaySlash,
    PlayCircleFill,
    Folder,
    Tag,
    DocBadgePlus,
    Square,
    CheckmarkSquareFill,
    // The settings window's tabs
    Gear,
    ExternalDrive,
    FilmStack,
    WrenchAndScrewdriver,
    TextQuote,
    SliderHorizontal3,
    MagnifyingGlass,
    // The history window's empty state and banners, the source report's drop zone
    Tray,
    TrayAndArrowDown,
    ChecklistUnchecked,
    DocBadgeGearshape,
};

namespace Symbols {

// The symbol in `color`, `size` pixels square, sharp on the widget's screen.
QPixmap pixmap(Symbol symbol, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(Symbol symbol, const QColor &color, int size, const QWidget *on = nullptr);

// The semantic colours the main window uses, read from the widget's palette where one applies.
QColor accent(const QWidget *w);
QColor primary(const QWidget *w);
QColor secondary(const QWidget *w);
QColor tertiary(const QWidget *w);
QColor green();
QColor orange();

} // namespace Symbols
