/*
 * Draws the interface's symbols as vector shapes and hands them out as pixmaps or icons, along
 * with the colours they are commonly painted in. A request first looks in the application-wide
 * pixmap cache; on a miss a transparent pixmap is made, the painter is scaled from the drawing box
 * to the size wanted, and one switch draws the shape. The helpers and the switch share that
 * painter, and pen and brush carry over from one step to the next, so the order of the calls
 * within a symbol matters. The colours come from a widget's palette, or the application's when
 * there is no widget, except for two fixed ones.
 */
#include "ui/widgets/Symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {

// Every symbol is drawn in a 24 x 24 box and scaled to the size asked for.
constexpr qreal kBox = 24.0;

// The round cap also shapes single points: drawPoint with this pen gives a round dot as wide as
// the pen.
QPen strokePen(const QColor &color, qreal width = 2.0)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The tick's three corners are fractions of `in`, so one shape serves at several sizes. In the box
// (5, 5, 14, 14) they fall at about (7.5, 12.3), (10.9, 15.4) and (16.5, 8.9).
void drawCheck(QPainter &p, const QColor &color, qreal width, const QRectF &in)
{
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(in.left() + in.width() * 0.18, in.top() + in.height() * 0.52);
    path.lineTo(in.left() + in.width() * 0.42, in.top() + in.height() * 0.74);
    path.lineTo(in.left() + in.width() * 0.82, in.top() + in.height() * 0.28);
    p.drawPath(path);
}

// With its 1.8 stroke the ring reaches from 1.1 to 22.9, inside the box. It leaves the brush
// empty, so shapes drawn after it stay hollow until a brush is set.
void drawCircleOutline(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 20, 20));
}

// Leaves the painter without a pen and with the fill colour as brush; whatever goes on top must
// set its own.
void drawFilledCircle(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

// A page with a folded corner, open at its lower right where a badge goes.
void drawBadgedPage(QPainter &p, const QColor &color)
{
    // The line runs from the bottom edge round the left side and top, over the fold from (13.5,
    // 2.5) to (18, 7), and stops at (18, 11). As a polyline it is neither closed nor filled.
    p.setPen(strokePen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{11, 21.5}, {5, 21.5}, {5, 2.5}, {13.5, 2.5}, {18, 7}, {18, 11}}));
}

// There is no default case: a symbol added to the enum without a case here comes out as an empty
// pixmap.
void drawSymbol(QPainter &p, Symbol symbol, const QColor &color)
{
    // Marks on a filled shape are painted white, whatever colour the symbol is asked for in.
    const QColor white(Qt::white);
    switch (symbol) {
    case Symbol::CheckmarkCircleFill:
        drawFilledCircle(p, color);
        drawCheck(p, white, 2.4, QRectF(5, 5, 14, 14));
        break;
    case Symbol::Checkmark:
        drawCheck(p, color, 2.6, QRectF(2, 2, 20, 20));
        break;
    case Symbol::ExclamationTriangleFill: {
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22.5, 21);
        triangle.lineTo(1.5, 21);
        triangle.closeSubpath();
        // Stroking in the fill colour rounds the triangle's corners and widens it by 0.75 on each
        // side.
        p.setPen(strokePen(color, 1.5));
        p.setBrush(color);
        p.drawPath(triangle);
        p.setPen(strokePen(white, 2.4));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        // The bar's round cap ends at 15.2 and the dot, 2.4 across, begins at 16.6, which keeps
        // the two visibly apart.
        p.drawPoint(QPointF(12, 17.8));
        break;
    }
    case Symbol::Clock:
        drawCircleOutline(p, color);
        p.setPen(strokePen(color, 1.8));
        p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case Symbol::ArrowDownCircleFill:
        drawFilledCircle(p, color);
        p.setPen(strokePen(white, 2.2));
        p.drawLine(QPointF(12, 6.5), QPointF(12, 17));
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(12, 17), QPointF(16.5, 12.5)}));
        break;
    case Symbol::XmarkCircle:
        drawCircleOutline(p, color);
        p.setPen(strokePen(color, 1.8));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    case Symbol::MinusCircle:
        drawCircleOutline(p, color);
        p.setPen(strokePen(color, 1.8));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case Symbol::ArrowClockwiseCircle: {
        drawCircleOutline(p, color);
        p.setPen(strokePen(color, 1.8));
        const QRectF arc(7, 7, 10, 10);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // starts at 100 degrees and runs 300 clockwise, leaving a gap between 100 and 160 at the
        // upper left.
        p.drawArc(arc, 100 * 16, -300 * 16);
        p.drawPolyline(QPolygonF({QPointF(11, 4.8), QPointF(13.2, 7.1), QPointF(11, 9.3)}));
        break;
    }
    case Symbol::DocOnDoc:
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 7, 12, 15), 2, 2);
        // The back page is an open line that stops short of the front one. Nothing is filled, so a
        // full rectangle would show through.
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(4, 17), QPointF(4, 2.5), QPointF(15, 2.5), QPointF(15, 4)}));
        break;
    case Symbol::Plus:
        p.setPen(strokePen(color, 2.6));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Symbol::Minus:
        p.setPen(strokePen(color, 2.6));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Symbol::InfoCircle:
        drawCircleOutline(p, color);
        p.setPen(strokePen(color, 2.0));
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
        break;
    case Symbol::Photo:
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(3, 17), QPointF(9, 11), QPointF(14, 16), QPointF(16.5, 13.5), QPointF(21, 18)}));
        // The brush is set only now; earlier it would have filled the picture's frame.
        p.setBrush(color);
        p.drawEllipse(QPointF(16, 9), 1.4, 1.4);
        break;
    case Symbol::WifiSlash:
        p.setPen(strokePen(color, 2.0));
        p.setBrush(Qt::NoBrush);
        // Both arcs are the top quarter, 45 to 135 degrees, of circles centred on (12, 15), with
        // radii 10 and 6, so they run parallel.
        p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 18.5), 1.2, 1.2);
        p.drawLine(QPointF(4, 3), QPointF(20, 21));
        break;
    case Symbol::ChevronDown:
        p.setPen(strokePen(color, 2.8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(12, 16.5), QPointF(20, 8.5)}));
        break;
    case Symbol::PlaySlash: {
        QPainterPath play;
        play.moveTo(7, 4.5);
        play.lineTo(19, 12);
        play.lineTo(7, 19.5);
        play.closeSubpath();
        p.setPen(strokePen(color, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(play);
        p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }
    case Symbol::PlayCircleFill: {
        drawFilledCircle(p, color);
        QPainterPath play;
        play.moveTo(9.5, 7);
        play.lineTo(17.5, 12);
        play.lineTo(9.5, 17);
        play.closeSubpath();
        // The triangle is cut out of the disc, so it shows what lies behind the symbol.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        // Clearing uses only the shape's coverage, so the brush colour does not matter, but there
        // must be a brush for the inside to be cleared.
        p.setBrush(Qt::black);
        p.drawPath(play);
        // Left in clear mode, the painter would erase with whatever it drew next.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Symbol::Folder: {
        QPainterPath folder;
        folder.moveTo(2.5, 6.5);
        folder.lineTo(2.5, 19);
        folder.lineTo(21.5, 19);
        folder.lineTo(21.5, 8);
        folder.lineTo(11.5, 8);
        folder.lineTo(9.5, 5);
        // Closing the path adds the last short slant, from (3.5, 5) to (2.5, 6.5).
        folder.lineTo(3.5, 5);
        folder.closeSubpath();
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(folder);
        break;
    }
    case Symbol::Tag: {
        QPainterPath tag;
        tag.moveTo(3, 3);
        tag.lineTo(12, 3);
        tag.lineTo(21, 12);
        tag.lineTo(12, 21);
        tag.lineTo(3, 12);
        tag.closeSubpath();
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tag);
        p.setBrush(color);
        p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
        break;
    }
    case Symbol::DocBadgePlus: {
        drawBadgedPage(p, color);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The disc reaches 5.5 from (17, 17). The page's nearer end, (18, 11), lies about 6.1
        // away, so the outline stops just before the badge.
        p.drawEllipse(QPointF(17, 17), 5.5, 5.5);
        p.setPen(strokePen(white, 1.6));
        p.drawLine(QPointF(17, 14), QPointF(17, 20));
        p.drawLine(QPointF(14, 17), QPointF(20, 17));
        break;
    }
    case Symbol::Square:
        p.setPen(strokePen(color, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
        break;
    case Symbol::CheckmarkSquareFill:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Drawn without a stroke from 2 to 22, it matches the empty square, whose 1.8 stroke
        // reaches from 2.1 to 21.9; swapping the two does not make a checkbox jump.
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 4.5, 4.5);
        drawCheck(p, white, 2.4, QRectF(5, 5, 14, 14));
        break;
    case Symbol::Gear: {
        p.setPen(strokePen(color, 2.6));
        // Eight teeth stand 45 degrees apart, from radius 7 to 9.5. The ring drawn next has its
        // stroke out to 7.4 and so joins their feet; the round caps take the tips to 10.8, still
        // within the box.
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(angle), 12 + 7 * std::sin(angle)),
                       QPointF(12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle)));
        }
        p.setPen(strokePen(color, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    }
    case Symbol::ExternalDrive:
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 7, 19, 10), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(17.5, 12), 1.3, 1.3);
        break;
    case Symbol::FilmStack:
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3, 7, 18, 14), 2, 2);
        // Two ever shorter lines above the front frame suggest the frames stacked behind it.
        p.drawLine(QPointF(5, 4.5), QPointF(19, 4.5));
        p.drawLine(QPointF(7, 2), QPointF(17, 2));
        p.drawLine(QPointF(7.5, 7), QPointF(7.5, 21));
        p.drawLine(QPointF(16.5, 7), QPointF(16.5, 21));
        break;
    case Symbol::WrenchAndScrewdriver:
        p.setPen(strokePen(color, 2.2));
        p.drawLine(QPointF(5, 19), QPointF(15, 9));
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(color, 1.7));
        p.drawEllipse(QPointF(17, 7), 3.5, 3.5);
        p.setPen(strokePen(color, 2.2));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        break;
    case Symbol::TextQuote:
        p.setPen(strokePen(color, 1.8));
        p.drawLine(QPointF(4, 5), QPointF(4, 19));
        p.drawLine(QPointF(8, 6), QPointF(20, 6));
        p.drawLine(QPointF(8, 10.5), QPointF(20, 10.5));
        p.drawLine(QPointF(8, 15), QPointF(20, 15));
        p.drawLine(QPointF(8, 19.5), QPointF(15, 19.5));
        break;
    case Symbol::SliderHorizontal3:
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        // Each pair is a track's height and the position of its knob. The knobs are hollow, so the
        // track shows through them.
        for (const auto &[y, knob] : {std::pair{6.0, 8.0}, std::pair{12.0, 16.0}, std::pair{18.0, 11.0}}) {
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.drawEllipse(QPointF(knob, y), 2.2, 2.2);
        }
        break;
    case Symbol::MagnifyingGlass:
        p.setPen(strokePen(color, 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.drawLine(QPointF(14.8, 14.8), QPointF(21, 21));
        break;
    case Symbol::Tray:
    case Symbol::TrayAndArrowDown: {
        p.setPen(strokePen(color, 1.7));
        p.setBrush(Qt::NoBrush);
        // The tray with its notch is common to both symbols; only what stands above it differs.
        p.drawPolygon(QPolygonF({{2.5, 14}, {2.5, 20.5}, {21.5, 20.5}, {21.5, 14}, {16, 14}, {15, 16.5}, {9, 16.5},
                                 {8, 14}}));
        if (symbol == Symbol::Tray) {
            p.drawPolyline(QPolygonF({{2.5, 14}, {5.5, 5}, {18.5, 5}, {21.5, 14}}));
        } else {
            p.drawLine(QPointF(12, 2.5), QPointF(12, 11.5));
            p.drawPolyline(QPolygonF({{8.5, 8}, {12, 11.5}, {15.5, 8}}));
        }
        break;
    }
    case Symbol::ChecklistUnchecked:
        p.setPen(strokePen(color, 1.6));
        p.setBrush(Qt::NoBrush);
        // Each value is the middle of a row: the box reaches 2.5 above and below it and the line
        // runs level with its centre.
        for (const qreal y : {5.0, 12.0, 19.0}) {
            p.drawRoundedRect(QRectF(2.5, y - 2.5, 5, 5), 1.2, 1.2);
            p.drawLine(QPointF(11, y), QPointF(21.5, y));
        }
        break;
    case Symbol::DocBadgeGearshape: {
        drawBadgedPage(p, color);
        // The badge: a small gear at the page's lower right corner.
        const QPointF centre(17, 17);
        p.setPen(strokePen(color, 1.9));
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * M_PI / 4;
            p.drawLine(centre + QPointF(3.6 * std::cos(angle), 3.6 * std::sin(angle)),
                       centre + QPointF(5.4 * std::cos(angle), 5.4 * std::sin(angle)));
        }
        p.setPen(strokePen(color, 1.5));
        // The brush is still the empty one set while drawing the page, so the ring and hub stay
        // open.
        p.drawEllipse(centre, 3.4, 3.4);
        p.drawEllipse(centre, 1.1, 1.1);
        break;
    }
    }
}

// Replaces the colour's own alpha rather than multiplying it.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QPalette paletteOf(const QWidget *w)
{
    return w ? w->palette() : QApplication::palette();
}

} // namespace

namespace Symbols {

QPixmap pixmap(Symbol symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    // Each opening of a window builds it afresh and asks for the same few symbols again, and
    // starting a paint engine for a pixmap costs more than drawing the symbol: each is drawn once.
    const QString key = QStringLiteral("corvantis-symbol:%1:%2:%3:%4")
                            .arg(int(symbol))
                            .arg(quint64(color.rgba64()))
                            .arg(size)
                            .arg(devicePixelRatio);
    // The key carries all that alters the pixels: symbol, colour with its alpha, size and pixel
    // ratio. Any new input to the drawing has to join it, or a pixmap made for other values would
    // be returned. The cache is shared by the whole application, hence the prefix.
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The pixmap is made in device pixels: size 16 at a ratio of 1.25 gives 20 x 20. Setting the
    // ratio afterwards lets the painter work in the logical 16.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined. The transparent fill clears them and provides the
    // alpha channel that the cut-out play triangle needs.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 16 / 24, so a stroke of 2 comes out about 1.3 wide.
    p.scale(size / kBox, size / kBox);
    drawSymbol(p, symbol, color);
    // Painting has to end before the pixmap is shared with the cache.
    p.end();
    // The cache may decline or later drop the pixmap; that costs only another drawing, as the
    // result is returned either way.
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(Symbol symbol, const QColor &color, int size, const QWidget *on)
{
    // The icon holds one rendering, made for the pixel ratio at the time of the call. A widget
    // that moves to a screen with another ratio needs a new icon to stay sharp.
    return QIcon(pixmap(symbol, color, size, on ? on->devicePixelRatioF() : qApp->devicePixelRatio()));
}

QColor accent(const QWidget *w)
{
    return paletteOf(w).color(QPalette::Highlight);
}

QColor primary(const QWidget *w)
{
    return paletteOf(w).color(QPalette::WindowText);
}

QColor secondary(const QWidget *w)
{
    // Derived from the text colour, so it follows light and dark palettes alike.
    return withAlpha(primary(w), 0.55);
}

QColor tertiary(const QWidget *w)
{
    return withAlpha(primary(w), 0.3);
}

QColor green()
{
    // A fixed colour that takes no widget: it stays the same under every palette.
    return QColor(0x34, 0xc7, 0x59);
}

QColor orange()
{
    return QColor(0xff, 0x95, 0x00);
}

} // namespace Symbols
