#pragma once

#include <QStyledItemDelegate>

// Draws the rows of the untracked-clips sheet: a section heading (10-pixel semibold, the accent
// colour for the untracked section, on a faint band), or a file row (the state symbol, the file
// name above the path of its folder shortened in the middle, a faint accent band when selected,
// a divider inset 40 pixels below). GUI thread; owned by the sheet's list view.
class UntrackedClipsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UntrackedClipsDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
