#include "HistoryRowDelegate.h"

#include "HistoryListModel.h"
#include "HistoryRowRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

QFont sized(QFont font, int points)
{
    font.setPointSize(points);
    return font;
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
    const QFontMetrics metrics(sized(option.font, 11));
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
    painter->setFont(sized(option.font, 11));
    painter->setPen(palette.color(QPalette::Text));
    int x = first.left() + checkWidth;
    const auto cell = [&](int width, const QString &text) {
        const QRect rect(x, first.top(), width, lineHeight);
        painter->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, width - 4));
        x += width;
    };
    cell(dateWidth, index.data(HistoryListModel::DateTextRole).toString());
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
        painter->setFont(sized(option.font, 10));
        painter->setPen(palette.color(QPalette::PlaceholderText));
        const QRect second(inner.left() + checkWidth + 4, inner.top() + lineHeight, first.width() - checkWidth - 4,
                           lineHeight);
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(sourceLine, Qt::ElideRight, second.width()));
    }

    // The film icon: the drag handle and the menu's anchor; faint when there is no file to drag.
    const QRect icon = iconRect(row);
    painter->setOpacity(missing ? 0.3 : 0.8);
    const QIcon film = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    film.paint(painter, icon.adjusted(6, 6, -6, -6));
    painter->setOpacity(1.0);

    QColor divider = palette.color(QPalette::Mid);
    divider.setAlphaF(0.5f);
    painter->setPen(divider);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}
