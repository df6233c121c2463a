#pragma once

#include <QStyledItemDelegate>

// Paints one history row from the list model's roles: checkbox, date, username, title, platform
// and label on the first line, the original-source line under it, the film icon at the right
// edge. Reads nothing but the model; GUI thread, owned by the row list.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Column widths shared with the header; the title takes what is left.
    static constexpr int checkWidth = 28;
    static constexpr int dateWidth = 100;
    static constexpr int usernameWidth = 110;
    static constexpr int platformWidth = 80;
    static constexpr int labelWidth = 80;
    static constexpr int lastWidth = 92;
    static constexpr int iconWidth = 36;
    static constexpr int padding = 12;
    // The date column: 100 wide, or as wide as this system's font needs for a whole
    // "yyyy-MM-dd HH:mm", so that the time is never cut off.
    static int dateColumnWidth();

    // Where the film icon sits in a row's rectangle.
    static QRect iconRect(const QRect &row);
    static QRect checkRect(const QRect &row);

    void setOnboardingStep(qint64 step) { m_onboardingStep = step; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The film icon's tip over the icon; the missing-file tip over the rest of a row without a file.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QString tipAt(const QPoint &pos, const QRect &row, const QModelIndex &index);

private:
    qint64 m_onboardingStep = 0;
};
