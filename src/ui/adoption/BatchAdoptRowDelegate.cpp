/*
 * Draws the rows of the batch adoption list and turns mouse events on them into actions. Painting,
 * clicking and tool tips each work out the row's rectangles afresh through hitsIn(), from the
 * row's rectangle and its tag label, so a symbol is hit exactly where it is drawn. What lasts from
 * one event to the next is the pressed row. A click ends as a check-state change in the model, as
 * a signal carrying the row number, or as a call to the sheet's presenter.
 */
#include "ui/adoption/BatchAdoptRowDelegate.h"

#include "core/adoption/AnalysisTag.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/adoption/BatchStatusLine.h"
#include "ui/adoption/BatchAdoptSheetPresenter.h"
#include "ui/adoption/BatchPalette.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr int kSide = 16;
constexpr int kSpacing = 8;
// The clickable box is 16 pixels square, while the folder and info symbols inside it are drawn at
// 11, so the target is larger than the picture.
constexpr int kButton = 16;
constexpr int kSymbol = 11;

QFont tagFont()
{
    return MainStyle::font(9, QFont::DemiBold);
}

QFont textFont(const BatchRowRules::StatusText &text)
{
    return MainStyle::font(text.pixelSize, text.medium ? QFont::Medium : QFont::Normal);
}

// Returns null for an index of another model type, a proxy included, and for a row outside the
// list; callers have to check. Use the pointer within the current call and do not store it, since
// the list may change between events.
const BatchItem *itemAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const BatchAdoptModel *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->items().size())
        return nullptr;
    return &model->items().at(index.row());
}

// Leaves its font and pen set on the painter, as drawTag() does; paint() brackets the whole row
// with save() and restore().
void drawText(QPainter *painter, const QRect &box, const QString &text, const QFont &font, const QColor &color,
              Qt::TextElideMode elide)
{
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, elide, box.width());
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// A neutral tag takes its text and its fill from two different tones, at a fixed strength of 5.
// Other tags use their own tone for both, with the fill strength that the rules supply.
void drawTag(QPainter *painter, const QRect &box, const BatchRowRules::AnalysisTag &tag, const QWidget *w)
{
    const QColor ink = tag.neutral ? BatchPalette::color(BatchTone::Secondary, w) : BatchPalette::color(tag.tone, w);
    const QColor fill = tag.neutral ? BatchPalette::faded(BatchPalette::color(BatchTone::Primary, w), 5)
                                    : BatchPalette::faded(BatchPalette::color(tag.tone, w), tag.fillPercent);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 3, 3);
    painter->fillPath(shape, fill);
    painter->setFont(tagFont());
    painter->setPen(ink);
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, tag.label);
}

// The status line's texts, stacked with one pixel between them; the video title shares its line
// with its hint and fades out before it.
void drawStatus(QPainter *painter, const QRect &column, const BatchRowRules::StatusLine &line, const QWidget *w,
                const QColor &background)
{
    using Kind = BatchRowRules::StatusLine::Kind;
    int y = column.top();
    // One line is used only when both title and hint are there; a title without its hint falls
    // through to the stacked drawing below.
    if (line.kind == Kind::VideoTitle && line.texts.size() == 2) {
        const auto &title = line.texts.at(0);
        const auto &hint = line.texts.at(1);
        const QFont titleFont = textFont(title);
        const QFont hintFont = textFont(hint);
        const int height = QFontMetrics(titleFont).height();
        const int hintWidth = QFontMetrics(hintFont).horizontalAdvance(hint.text);
        // The hint gets its full width first, and the title what is left after a gap of 4. In a
        // column of 300 with a hint of 80, a title of 250 is cut to 216 and one of 100 keeps 100.
        // A column too narrow for the hint gives 0, not a negative width.
        const int titleWidth = std::max(0, std::min(QFontMetrics(titleFont).horizontalAdvance(title.text),
                                                    column.width() - hintWidth - 4));
        const QRect titleBox(column.left(), y, titleWidth, height);
        drawText(painter, titleBox, title.text, titleFont, BatchPalette::color(title.tone, w), Qt::ElideRight);
        const int fadeWidth = std::min(40, titleWidth);
        if (fadeWidth > 0) {
            // QRect::right() is the last pixel inside, hence the + 1. A title box from 0 with
            // width 216 ends at 215, so the fade covers 176 to 215, and the gradient runs from 210
            // to 216, leaving the first 34 pixels of the fade clear.
            const QRect fade(titleBox.right() - fadeWidth + 1, y, fadeWidth, height);
            QLinearGradient gradient(fade.left() + 0.85 * fade.width(), 0, fade.right() + 1, 0);
            QColor clear = background;
            clear.setAlpha(0);
            gradient.setColorAt(0, clear);
            gradient.setColorAt(1, background);
            painter->fillRect(fade, gradient);
        }
        drawText(painter, QRect(titleBox.right() + 5, y, hintWidth, height), hint.text, hintFont,
                 BatchPalette::color(hint.tone, w), Qt::ElideNone);
        return;
    }
    for (const auto &text : line.texts) {
        const QFont font = textFont(text);
        const int height = QFontMetrics(font).height();
        drawText(painter, QRect(column.left(), y, column.width(), height), text.text, font,
                 BatchPalette::color(text.tone, w), Qt::ElideRight);
        y += height + 1;
    }
}

// Has to agree with what drawStatus() draws, because paint() centres the row's text by it. A title
// with its hint counts as one line, and no texts count as 0.
int statusHeight(const BatchRowRules::StatusLine &line)
{
    if (line.kind == BatchRowRules::StatusLine::Kind::VideoTitle || line.texts.isEmpty())
        return line.texts.isEmpty() ? 0 : QFontMetrics(textFont(line.texts.first())).height();
    // Starts at -1 because the loop adds a gap after the last text too: two texts of 12 give -1 +
    // 13 + 13 = 25, which is 12 + 1 + 12.
    int height = -1;
    for (const auto &text : line.texts)
        height += QFontMetrics(textFont(text)).height() + 1;
    return height;
}

} // namespace

// Places the tag from the right edge and the two buttons leftwards from it, so a longer label
// moves them; callers must pass the label that is drawn. For a row 400 wide from 0 and a label 40
// wide, the tag takes 334 to 383, info starts at 310, reveal at 286, and the checkbox at 16.
BatchAdoptRowDelegate::Hits BatchAdoptRowDelegate::hitsIn(const QRect &row, const QString &tagLabel)
{
    Hits hits;
    const int middle = row.center().y();
    hits.checkbox = QRect(row.left() + kSide, middle - kButton / 2, kButton, kButton);
    const QFontMetrics tagMetrics(tagFont());
    const int tagWidth = tagMetrics.horizontalAdvance(tagLabel) + 10;
    const int tagHeight = tagMetrics.height() + 2;
    hits.tag = QRect(row.right() - kSide - tagWidth + 1, middle - tagHeight / 2, tagWidth, tagHeight);
    hits.info = QRect(hits.tag.left() - kSpacing - kButton, middle - kButton / 2, kButton, kButton);
    hits.reveal = QRect(hits.info.left() - kSpacing - kButton, middle - kButton / 2, kButton, kButton);
    return hits;
}

BatchAdoptRowDelegate::BatchAdoptRowDelegate(BatchAdoptSheetPresenter &sheet, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_sheet(sheet)
{
}

// The height is the same whatever the status line holds, so a status change does not move the rows
// below.
QSize BatchAdoptRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

void BatchAdoptRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BatchItem *item = itemAt(index);
    if (!item)
        return;
    const QWidget *w = option.widget;
    painter->save();
    const QRect row = option.rect;
    const QColor background = option.palette.color(QPalette::Window);
    painter->fillRect(row, background);
    if (index.row() % 2 == 1)
        painter->fillRect(row, BatchPalette::faded(BatchPalette::color(BatchTone::Primary, w), 2));
    const BatchRowRules::AnalysisTag tag = BatchRowRules::analysisTag(*item);
    const Hits hits = hitsIn(row, tag.label);
    // Symbols are requested at the device's pixel ratio so that they stay sharp on high-density
    // screens.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    // A row that cannot be adopted shows no box but keeps the space, so file names line up.
    // editorEvent() tests the same condition, and a click there then counts as a click on the row.
    if (item->canAdopt()) {
        const Symbol box = item->selected ? Symbol::CheckmarkSquareFill : Symbol::Square;
        const QColor ink = item->selected ? Symbols::accent(w) : Symbols::secondary(w);
        painter->drawPixmap(hits.checkbox, Symbols::pixmap(box, ink, kButton, ratio));
    }

    const int nameLeft = hits.checkbox.right() + 1 + kSpacing;
    const int nameWidth = std::max(0, hits.reveal.left() - kSpacing - nameLeft);
    // The dot phase is read at the time of painting, so the scanning animation moves on only when
    // the row is repainted.
    const BatchRowRules::StatusLine line = BatchRowRules::statusLine(*item, m_sheet.scanningDotPhase());
    const QFont nameFont = MainStyle::font(11);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int contentHeight = nameHeight + 1 + statusHeight(line);
    // Name and status are centred as one block: in a row of 40, a name of 14 and a status of 12
    // make 27 with the gap, so the block starts 6 pixels down.
    const int top = row.top() + (row.height() - contentHeight) / 2;
    // A file that was already logged is drawn in the secondary colour, unless its status is
    // Adopted.
    const bool quiet = item->alreadyLogged && item->status != BatchItem::Status::Adopted;
    drawText(painter, QRect(nameLeft, top, nameWidth, nameHeight), item->filename, nameFont,
             quiet ? Symbols::secondary(w) : Symbols::primary(w), Qt::ElideMiddle);
    // The title's fade must end in the colour actually behind it. On odd rows that is the window
    // colour with the stripe mixed in, computed here as an opaque colour; its 2 percent has to
    // match the strength of the stripe painted above, or the fade would show as a patch.
    QColor behind = background;
    if (index.row() % 2 == 1) {
        const QColor tint = BatchPalette::color(BatchTone::Primary, w);
        behind = QColor::fromRgbF(background.redF() * 0.98f + tint.redF() * 0.02f,
                                  background.greenF() * 0.98f + tint.greenF() * 0.02f,
                                  background.blueF() * 0.98f + tint.blueF() * 0.02f);
    }
    drawStatus(painter, QRect(nameLeft, top + nameHeight + 1, nameWidth, row.height()), line, w, behind);

    const QColor buttonInk = Symbols::secondary(w);
    const QPoint symbolOffset((kButton - kSymbol) / 2, (kButton - kSymbol) / 2);
    painter->drawPixmap(hits.reveal.topLeft() + symbolOffset, Symbols::pixmap(Symbol::Folder, buttonInk, kSymbol, ratio));
    painter->drawPixmap(hits.info.topLeft() + symbolOffset, Symbols::pixmap(Symbol::InfoCircle, buttonInk, kSymbol, ratio));
    drawTag(painter, hits.tag, tag, w);
    painter->restore();
}

// A click counts when press and release fall on the same row; which part acts is decided by the
// release position alone. Events other than left-button presses, releases and double clicks return
// false and are left to the view.
bool BatchAdoptRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A row acts once, on release; presses are taken so the list neither selects nor edits.
    if (type != QEvent::MouseButtonRelease) {
        // A double click arrives here in place of the second press, so the second release acts as
        // well. The index is persistent and follows its row if others are inserted or removed
        // before the release.
        m_pressed = index;
        return true;
    }
    const bool pressedHere = m_pressed.isValid() && m_pressed == index;
    // Forgotten before anything acts, so one press can lead to one action at most, and a release
    // on another row also ends the press.
    m_pressed = QPersistentModelIndex();
    if (!pressedHere)
        return true;
    const BatchItem *item = itemAt(index);
    if (!item)
        return true;
    const QPoint at = mouse->position().toPoint();
    const Hits hits = hitsIn(option.rect, BatchRowRules::analysisTag(*item).label);
    if (hits.checkbox.contains(at) && item->canAdopt()) {
        model->setData(index, item->selected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    } else if (hits.reveal.contains(at)) {
        Q_EMIT revealRequested(index.row());
    } else if (hits.info.contains(at)) {
        Q_EMIT infoRequested(index.row(), hits.info);
    } else {
        // The rest of the row lands here, the tag and the place of a missing checkbox included.
        m_sheet.clickRow(index.row());
    }
    return true;
}

// The texts depend on the part under the pointer. Other help events, and indexes without an item,
// go to the base class.
bool BatchAdoptRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const BatchItem *item = itemAt(index);
    if (!item || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const BatchRowRules::AnalysisTag tag = BatchRowRules::analysisTag(*item);
    const Hits hits = hitsIn(option.rect, tag.label);
    QString tip;
    if (hits.reveal.contains(event->pos()))
        tip = QStringLiteral("Show in Folder");
    else if (hits.info.contains(event->pos()))
        tip = QStringLiteral("Why this classification?");
    else if (hits.tag.contains(event->pos()))
        tip = tag.tip;
    // Over a part without a text, a tip still showing from a neighbouring part is hidden, and the
    // event is ignored to mark it as unhandled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}
