#include "HistoryRowDelegate.h"

#include "HistoryListModel.h"
#include "HistoryRowRules.h"
#include "widgets/MainStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// The film-strip symbol of the drag handle, drawn in the label colour: a frame with its
// sprocket holes down both edges.
void paintFilmSymbol(QPainter *painter, const QRect &area, const QColor &colour)
{
    const QRectF strip(QPointF(0, 0), QSizeF(12, 15));
    QRectF frame = strip;
    frame.moveCenter(QRectF(area).center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame, 1.5, 1.5);
    painter->drawLine(QPointF(frame.left() + 3, frame.top()), QPointF(frame.left() + 3, frame.bottom()));
    painter->drawLine(QPointF(frame.right() - 3, frame.top()), QPointF(frame.right() - 3, frame.bottom()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    for (int hole = 0; hole < 4; ++hole) {
        const qreal y = frame.top() + 2 + hole * 3.3;
        painter->drawRect(QRectF(frame.left() + 0.9, y, 1.3, 1.6));
        painter->drawRect(QRectF(frame.right() - 2.2, y, 1.3, 1.6));
    }
    painter->restore();
}

} // namespace

QRect HistoryRowDelegate::iconRect(const QRect &row)
{
    return QRect(row.right() - padding - iconWidth + 1, row.top(), iconWidth, row.height());
}

QRect HistoryRowDelegate::checkRect(const QRect &row)
{
    return QRect(row.left() + padding, row.top(), checkWidth, row.height() / 2 + 4);
}

int HistoryRowDelegate::dateColumnWidth()
{
    const QFontMetrics metrics(MainStyle::font(11));
    return qMax(dateWidth, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 8);
}

QString HistoryRowDelegate::tipAt(const QPoint &pos, const QRect &row, const QModelIndex &index)
{
    if (!index.isValid())
        return {};
    if (iconRect(row).contains(pos)) {
        // Until the folder listing arrives the file is neither found nor missing: no tip yet.
        if (index.data(HistoryListModel::FilePathRole).toString().isEmpty()
            && !index.data(HistoryListModel::FileMissingRole).toBool())
            return {};
        return HistoryListModel::filmIconTip(!index.data(HistoryListModel::FileMissingRole).toBool());
    }
    return index.data(Qt::ToolTipRole).toString();
}

bool HistoryRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = tipAt(event->pos(), option.rect, index);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), iconRect(option.rect).contains(event->pos())
                                                                      ? iconRect(option.rect)
                                                                      : option.rect);
    return true;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    Q_UNUSED(option);
    const QFontMetrics metrics(MainStyle::font(11));
    return QSize(600, metrics.height() * 2 + 10);
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QPalette &palette = option.palette;
    if (checked) {
        QColor accent = palette.color(QPalette::Highlight);
        accent.setAlphaF(0.06f);
        painter->fillRect(row, accent);
    }

    const QRect inner = row.adjusted(padding, 2, -padding, -2);
    const int lineHeight = inner.height() / 2;
    QRect first(inner.left(), inner.top(), inner.width() - lastWidth, lineHeight);

    // The checkbox, drawn by the style so that it looks like the header's.
    QStyleOptionButton box;
    box.rect = QRect(first.left(), first.top(), checkWidth, lineHeight);
    box.rect.setWidth(16);
    box.rect.moveCenter(QPoint(first.left() + checkWidth / 2, first.center().y()));
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);

    const bool missing = index.data(HistoryListModel::FileMissingRole).toBool();
    painter->setOpacity(HistoryRowRules::dimmed(missing, m_onboardingStep) ? 0.45 : 1.0);
    painter->setFont(MainStyle::font(11));
    painter->setPen(palette.color(QPalette::Text));
    int x = first.left() + checkWidth;
    const auto cell = [&](int width, const QString &text) {
        const QRect rect(x, first.top(), width, lineHeight);
        painter->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, width - 4));
        x += width;
    };
    cell(dateColumnWidth(), index.data(HistoryListModel::DateTextRole).toString());
    cell(usernameWidth, index.data(HistoryListModel::UsernameRole).toString());
    const int titleWidth = qMax(0, first.right() + 1 - x - platformWidth - labelWidth);
    {
        // The title fades out over its last 36 points rather than ending in an ellipsis.
        const QRect rect(x, first.top(), titleWidth, lineHeight);
        QLinearGradient fade(rect.right() - 36, 0, rect.right(), 0);
        fade.setColorAt(0, palette.color(QPalette::Text));
        QColor clear = palette.color(QPalette::Text);
        clear.setAlpha(0);
        fade.setColorAt(1, clear);
        painter->setPen(QPen(QBrush(fade), 1));
        painter->setClipRect(rect);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, index.data(HistoryListModel::TitleRole).toString());
        painter->setClipping(false);
        painter->setPen(palette.color(QPalette::Text));
        x += titleWidth;
    }
    cell(platformWidth, index.data(HistoryListModel::PlatformRole).toString());
    cell(labelWidth, index.data(HistoryListModel::LabelRole).toString());
    painter->setOpacity(1.0);

    const QString sourceLine = index.data(HistoryListModel::SourceLineRole).toString();
    if (!sourceLine.isEmpty()) {
        painter->setFont(MainStyle::font(10));
        painter->setPen(MainStyle::color(nullptr, MainStyle::Tone::Secondary));
        const QRect second(inner.left() + checkWidth + 4, inner.top() + lineHeight, first.width() - checkWidth - 4,
                           lineHeight);
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(sourceLine, Qt::ElideRight, second.width()));
    }

    // The film icon: the drag handle and the menu's anchor. It looks the same with or without a
    // file; the tip and the missing drag tell them apart.
    paintFilmSymbol(painter, iconRect(row), palette.color(QPalette::Text));

    QColor divider = palette.color(QPalette::Mid);
    divider.setAlphaF(0.5f);
    painter->setPen(divider);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}
