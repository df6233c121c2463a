/*
 * Paints each item straight from the model's roles, without the base class's drawing. The header
 * role chooses between two fixed layouts in sizeHint and in paint alike, and both work from the
 * same height constants. The view's own selection state is not consulted: a row looks selected
 * when the model's SelectedRole says so.
 */
#include "ui/settings/UntrackedClipsDelegate.h"

#include "ui/settings/UntrackedClipsModel.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kHeaderHeight = 6 + 14 + 6;
// 45 pixels: 7 above, 16 for the name, a gap of 1, 14 for the folder and 7 below. paint repeats
// these numbers as offsets, so both must change together.
constexpr int kRowHeight = 7 + 16 + 1 + 14 + 7;
constexpr int kInset = 16;

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 on a colour at 0.8
    // gives 0.4.
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

QSize UntrackedClipsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool header = index.data(UntrackedClipsModel::IsHeaderRole).toBool();
    // The extra pixel holds the divider, which paint draws just below the 45 pixels of the row.
    return {option.rect.width(), header ? kHeaderHeight : kRowHeight + 1};
}

void UntrackedClipsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const QRect rect = option.rect;
    painter->save();
    if (index.data(UntrackedClipsModel::IsHeaderRole).toBool()) {
        painter->fillRect(rect, withAlpha(Symbols::primary(view), 0.03));
        const bool accent = index.data(UntrackedClipsModel::AccentRole).toBool();
        painter->setPen(accent ? Symbols::accent(view) : Symbols::secondary(view));
        painter->setFont(MainStyle::font(10, QFont::DemiBold));
        painter->drawText(rect.adjusted(kInset, 0, -kInset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        // Each way out has to undo the save above, or the pen and font would carry over to
        // whatever is painted next.
        painter->restore();
        return;
    }

    const bool tracked = index.data(UntrackedClipsModel::TrackedRole).toBool();
    const bool selected = index.data(UntrackedClipsModel::SelectedRole).toBool();
    const QRect row(rect.left(), rect.top(), rect.width(), kRowHeight);
    if (selected)
        painter->fillRect(row, withAlpha(Symbols::accent(view), 0.07));

    // The state symbol, 14 pixels in a frame 20 wide.
    const QRect symbol(row.left() + kInset + 3, row.center().y() - 7, 14, 14);
    painter->setRenderHint(QPainter::Antialiasing);
    if (tracked || selected) {
        // Tracked is tested first, so a tracked row gets the muted green whatever its selection.
        const QColor tone = tracked ? withAlpha(Symbols::green(), 0.5) : Symbols::accent(view);
        painter->drawPixmap(symbol, Symbols::pixmap(Symbol::CheckmarkCircleFill, tone, 14,
                                                    view ? view->devicePixelRatioF() : 1.0));
    } else {
        painter->setPen(QPen(withAlpha(Symbols::secondary(view), 0.4), 1.2));
        painter->setBrush(Qt::NoBrush);
        // Drawn one pixel in, so the outer half of the 1.2 stroke (0.6) stays within the symbol's
        // 14 pixels.
        painter->drawEllipse(QRectF(symbol).adjusted(1, 1, -1, -1));
    }

    const int textLeft = row.left() + kInset + 20 + 10;
    // right() is the last column inside the row: at left 0 and width 400, textLeft is 46 and the
    // width is 399 - 16 - 46 = 337.
    const int textWidth = row.right() - kInset - textLeft;
    const QFont nameFont = MainStyle::font(12);
    const QFont folderFont = MainStyle::font(10);
    const QString name = QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, textWidth);
    const QString folder = QFontMetrics(folderFont).elidedText(
        index.data(UntrackedClipsModel::FolderRole).toString(), Qt::ElideMiddle, textWidth);
    painter->setFont(nameFont);
    painter->setPen(tracked ? Symbols::secondary(view) : Symbols::primary(view));
    painter->drawText(QRect(textLeft, row.top() + 7, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(folderFont);
    painter->setPen(Symbols::tertiary(view));
    painter->drawText(QRect(textLeft, row.top() + 7 + 17, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, folder);

    painter->setPen(withAlpha(Symbols::secondary(view), 0.25));
    painter->drawLine(rect.left() + 40, row.bottom() + 1, rect.right(), row.bottom() + 1);
    painter->restore();
}
