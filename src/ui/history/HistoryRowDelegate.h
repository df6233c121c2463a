#pragma once

#include <QList>
#include <QStringList>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

class HistoryProxies;
class HistoryRowEditing;
class ProxyRowMotion;

// Paints one history row from the list model's roles and the rows' state: checkbox, date,
// username, title, platform and label on the first line, the original-source line under it, the
// proxy status lines under that, the proxy badges and the film icon at the right edge, and the
// proxy progress behind it all. Reads and changes nothing; GUI thread, owned by the row list.
class HistoryRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRowDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Column widths shared with the header; the title takes what is left.
    static constexpr int checkWidth = 28;
    static constexpr int dateWidth = 100;
    static constexpr int usernameWidth = 110;
    static constexpr int platformWidth = 80;
    static constexpr int labelWidth = 80;
    static constexpr int lastWidth = 92;
    static constexpr int leastTitleWidth = 40;
    static constexpr int iconWidth = 36;
    static constexpr int padding = 12;
    static constexpr int badgeAreaWidth = 56;
    static constexpr int badgeSize = 20;
    // The date column: 100 wide, or as wide as this system's font needs for a whole
    // "yyyy-MM-dd HH:mm", so that the time is never cut off.
    static int dateColumnWidth();

    // The height of a row without status lines, and of each status line.
    static int baseHeight();
    static int statusLineHeight();

    // Where the film icon sits in a row's rectangle.
    static QRect iconRect(const QRect &row);
    static QRect checkRect(const QRect &row);

    // Where each clickable part of a row sits; empty rectangles for parts the row does not show.
    struct Geometry
    {
        QRect labelCell;
        QRect sourceCell;
        QRect failedLine;
        QRect runningLine;
        QRect cancelButton;
        QRect readyLine;
        QList<QRect> badges;
    };
    Geometry geometry(const QRect &row, const QModelIndex &index) const;
    // What a row shows about proxies: the real badges' files, or the tour's stand-in.
    struct Badges
    {
        QStringList files;
        std::optional<bool> tourAudio;
    };
    Badges badgesFor(const QModelIndex &index) const;
    int statusLines(const QModelIndex &index) const;

    void setOnboardingStep(qint64 step) { m_onboardingStep = step; }
    void setOnboardingMainStep(qint64 step) { m_onboardingMainStep = step; }
    void setRowState(HistoryProxies *proxies, HistoryRowEditing *editing);
    // The clock of the shimmer, the bars' glide and the tour badges' pulse; none draws them still.
    void setMotion(ProxyRowMotion *motion);
    static QString badgeTip() { return QStringLiteral("has proxy"); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The film icon's tip over the icon; the missing-file tip over the rest of a row without a file.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QString tipAt(const QPoint &pos, const QRect &row, const QModelIndex &index);

private:
    qint64 m_onboardingStep = 0;
    qint64 m_onboardingMainStep = 0;
    QPointer<HistoryProxies> m_proxies;
    QPointer<HistoryRowEditing> m_editing;
    QPointer<ProxyRowMotion> m_motion;
};
