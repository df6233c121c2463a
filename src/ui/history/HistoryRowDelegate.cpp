/*
 * Turns one row's model data, proxy state and edit state into pixels, and answers where each part
 * of the row lies. geometry() is the common source: paint() draws the label, source line, status
 * lines and badges at its rectangles, and helpEvent() tests the pointer against its badges.
 * sizeHint() has to reserve the height that geometry() fills, so both depend on the same proxy
 * states. Proxies, editing and motion are set from outside and may be absent. Nothing here asks
 * for a repaint, so whoever changes that state has to.
 */
#include "ui/history/HistoryRowDelegate.h"

#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowEditing.h"
#include "ui/history/HistoryRowRules.h"
#include "ui/history/ProxyBadgePaint.h"
#include "ui/widgets/MainStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// The audio proxy's badge: a few bars of a level meter.
void paintWaveSymbol(QPainter *painter, const QRect &area, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = QRectF(area).center();
    // Six bars 2.5 apart sit at offsets -6.25, -3.75, -1.25, 1.25, 3.75 and 6.25, symmetric about
    // the centre. The tallest, 13 plus 0.8 of round cap at each end, fits a badge 20 high.
    const qreal heights[] = {4, 9, 13, 7, 11, 5};
    for (int bar = 0; bar < 6; ++bar) {
        const qreal x = centre.x() - 6.25 + bar * 2.5;
        painter->drawLine(QPointF(x, centre.y() - heights[bar] / 2), QPointF(x, centre.y() + heights[bar] / 2));
    }
    painter->restore();
}

QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

const QColor proxyGreen(52, 168, 83);
const QColor proxyRed(220, 53, 69);

// geometry() measures this text and paint() draws it in that rectangle; one shared copy keeps the
// click area and the drawn text the same width.
QString readyText()
{
    return QStringLiteral("proxy ready — show in folder");
}

QString addSourceText()
{
    return QStringLiteral("+ add original source");
}

} // namespace

// Held as QPointers, so a destroyed object reads as null. Until proxies are set, statusLines() is
// 0 and rows are laid out without room for status lines.
void HistoryRowDelegate::setRowState(HistoryProxies *proxies, HistoryRowEditing *editing)
{
    m_proxies = proxies;
    m_editing = editing;
}

void HistoryRowDelegate::setMotion(ProxyRowMotion *motion)
{
    m_motion = motion;
}

// Two text lines plus 10 of space. With a font height of 15 the row is 40 high, and the line
// height derived from it is (40 - 4) / 2 = 18: 2 above, two lines, 2 below.
int HistoryRowDelegate::baseHeight()
{
    const QFontMetrics metrics(MainStyle::font(11));
    return metrics.height() * 2 + 10;
}

int HistoryRowDelegate::statusLineHeight()
{
    return QFontMetrics(MainStyle::font(9)).height() + 4;
}

// Counts one for each state that holds, 0 to 3. The tests must match those in geometry(), or a
// status line would fall below a row whose hint left no room for it.
int HistoryRowDelegate::statusLines(const QModelIndex &index) const
{
    if (!m_proxies)
        return 0;
    const QUuid id = index.data(HistoryListModel::EntryIdRole).toUuid();
    return int(m_proxies->failed(id)) + int(m_proxies->progress(id).has_value())
           + int(m_proxies->successFile(id).has_value());
}

HistoryRowDelegate::Badges HistoryRowDelegate::badgesFor(const QModelIndex &index) const
{
    Badges badges;
    const QUuid id = index.data(HistoryListModel::EntryIdRole).toUuid();
    if (m_proxies)
        badges.files = m_proxies->badges(id);
    // The entry's place in the model's store, found by id and not taken from index.row(). Looking
    // at the first three alone bounds the work per paint; -1 stands for an entry beyond them or
    // another kind of model.
    qsizetype loadIndex = -1;
    if (const auto *model = qobject_cast<const HistoryListModel *>(index.model())) {
        const EntryStore &entries = model->entries();
        for (qsizetype n = 0; n < qMin<qsizetype>(3, entries.size()); ++n) {
            if (entries.id(n) == id)
                loadIndex = n;
        }
    }
    badges.tourAudio =
        HistoryRowRules::tourBadge(m_onboardingStep, m_onboardingMainStep, !badges.files.isEmpty(), loadIndex);
    return badges;
}

// Uses the same arithmetic as paint(), and the two must change together. For a row 800 wide at x
// 0, inner spans 12 to 787, first spans 12 to 695 and the label cell 616 to 695; the last 92 hold
// the badge area (56) and the icon (36). QRect::right() is left + width - 1, hence the + 1.
HistoryRowDelegate::Geometry HistoryRowDelegate::geometry(const QRect &row, const QModelIndex &index) const
{
    Geometry where;
    const QRect inner = row.adjusted(padding, 2, -padding, 0);
    const int lineHeight = (baseHeight() - 4) / 2;
    const QRect first(inner.left(), inner.top(), inner.width() - lastWidth, lineHeight);
    where.labelCell = QRect(first.right() + 1 - labelWidth, first.top(), labelWidth, lineHeight);

    const QFontMetrics sourceMetrics(MainStyle::font(10));
    QString sourceLine = index.data(HistoryListModel::SourceLineRole).toString();
    // Measured on the text that paint() shows, so the add prompt is clickable too. A click to the
    // right of a short text misses the cell.
    if (sourceLine.isEmpty())
        sourceLine = addSourceText();
    const int sourceLeft = inner.left() + checkWidth + 4;
    where.sourceCell = QRect(sourceLeft, inner.top() + lineHeight,
                             qMin(sourceMetrics.horizontalAdvance(sourceLine) + 4, first.right() - sourceLeft),
                             lineHeight);

    const QUuid id = index.data(HistoryListModel::EntryIdRole).toUuid();
    const QFontMetrics statusMetrics(MainStyle::font(9));
    // The lambda stacks status lines below the base height by moving y on after each. A state that
    // does not hold takes no slot, and its rectangle stays null and contains no point.
    int y = row.top() + baseHeight();
    const int statusLeft = inner.left() + checkWidth;
    const auto line = [&](const QString &text) {
        const QRect rect(statusLeft, y, statusMetrics.horizontalAdvance(text) + 4, statusLineHeight());
        y += statusLineHeight();
        return rect;
    };
    if (m_proxies && m_proxies->failed(id))
        where.failedLine = line(QStringLiteral("proxy generation failed"));
    if (m_proxies) {
        // The line is as wide as its text, so the cancel button moves when the progress text
        // changes and its rectangle must be worked out anew for each click.
        if (const auto progress = m_proxies->progress(id)) {
            where.runningLine = line(HistoryRowRules::proxyProgressText(*progress));
            where.cancelButton = QRect(where.runningLine.right() + 6, where.runningLine.top(),
                                       statusMetrics.horizontalAdvance(QStringLiteral("cancel")) + 4,
                                       statusLineHeight());
        }
        if (m_proxies->successFile(id))
            where.readyLine = line(readyText());
    }

    const Badges badges = badgesFor(index);
    const int count = badges.tourAudio ? 1 : int(badges.files.size());
    const QRect icon = iconRect(row);
    for (int n = 0; n < count; ++n)
        where.badges.append(QRect(icon.left() - badgeAreaWidth + n * (badgeSize + 4),
                                  row.top() + (baseHeight() - badgeSize) / 2, badgeSize, badgeSize));
    return where;
}

// Capped at the base height, so the icon stays beside the two text lines when status lines make
// the row taller.
QRect HistoryRowDelegate::iconRect(const QRect &row)
{
    return QRect(row.right() - padding - iconWidth + 1, row.top(), iconWidth, qMin(row.height(), baseHeight()));
}

QRect HistoryRowDelegate::checkRect(const QRect &row)
{
    return QRect(row.left() + padding, row.top(), checkWidth, row.height() / 2 + 4);
}

// cell() in paint() elides at 4 less than the column's width, so adding 8 to the sample's width
// keeps a full date and time whole with 4 to spare.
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
    // Badges are tested before tipAt(), which knows nothing of them and would answer with the
    // row's tip. A tour badge has no proxy behind it, so the ordinary tip applies there.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Badges badges = badgesFor(index);
    if (!badges.tourAudio) {
        for (const QRect &badge : geometry(option.rect, index).badges) {
            if (badge.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), badgeTip(), view->viewport(), badge);
                return true;
            }
        }
    }
    const QString tip = tipAt(event->pos(), option.rect, index);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), iconRect(option.rect).contains(event->pos())
                                                                      ? iconRect(option.rect)
                                                                      : option.rect);
    return true;
}

// With a 100 wide date column the width is 24 + 28 + 100 + 110 + 40 + 80 + 80 + 92 = 554. The
// height changes with the proxy state, so such a change needs a new layout, which
// HistoryRowList::proxyRowChanged() schedules.
QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    // As wide as the fixed columns and a few letters of title: the list gives a row its own width
    // and the title the rest. A hint as wide as the window's least width made the rows wider than
    // the list there, scrolling sideways out of line with the header.
    const int least = 2 * padding + checkWidth + dateColumnWidth() + usernameWidth + leastTitleWidth + platformWidth
        + labelWidth + lastWidth;
    return QSize(least, baseHeight() + statusLines(index) * statusLineHeight());
}

// Paints from back to front. Font, pen and opacity carry over from one step to the next, so a step
// that is moved must set its own; the outer save and restore keep them from reaching the next row.
void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    const QUuid id = index.data(HistoryListModel::EntryIdRole).toUuid();
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QPalette &palette = option.palette;
    std::optional<double> progress;
    if (m_proxies)
        progress = m_proxies->progress(id);
    using HistoryRowRules::Background;
    switch (HistoryRowRules::background(progress.has_value(), m_proxies && m_proxies->successFile(id),
                                        m_proxies && m_proxies->failed(id), checked)) {
    // Dereferencing progress relies on background() choosing this case just for rows that have a
    // value. Without a motion object the bar stands at the reported progress and the shimmer is
    // still.
    case Background::Progress: {
        // A running job fills the row from the left as it goes; a shimmer sweeps until it reports.
        const double shown = m_motion ? m_motion->shownProgress(id, *progress) : *progress;
        ProxyBadgePaint::paintProgress(painter, row, palette.color(QPalette::Highlight), shown,
                                       m_motion ? m_motion->shimmerPhase() : 0.0);
        break;
    }
    case Background::Success:
        painter->fillRect(row, withAlpha(proxyGreen, 0.1f));
        break;
    case Background::Failed:
        painter->fillRect(row, withAlpha(proxyRed, 0.08f));
        break;
    case Background::Checked:
        painter->fillRect(row, withAlpha(palette.color(QPalette::Highlight), 0.06f));
        break;
    case Background::None:
        break;
    }

    const Geometry where = geometry(row, index);
    const QRect inner = row.adjusted(padding, 2, -padding, 0);
    const int lineHeight = (baseHeight() - 4) / 2;
    QRect first(inner.left(), inner.top(), inner.width() - lastWidth, lineHeight);

    // The checkbox, drawn by the style so that it looks like the header's.
    QStyleOptionButton box;
    box.rect = QRect(first.left(), first.top(), checkWidth, lineHeight);
    box.rect.setWidth(16);
    box.rect.moveCenter(QPoint(first.left() + checkWidth / 2, first.center().y()));
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);

    const bool missing = index.data(HistoryListModel::FileMissingRole).toBool();
    // Set after the checkbox is drawn, so a dimmed row keeps a full-strength checkbox. It goes
    // back to 1 before the source line.
    const qreal lineOpacity = HistoryRowRules::dimmed(missing, m_onboardingStep) ? 0.45 : 1.0;
    painter->setOpacity(lineOpacity);
    painter->setFont(MainStyle::font(11));
    painter->setPen(palette.color(QPalette::Text));
    int x = first.left() + checkWidth;
    // Draws one column and moves x on by its width, so the order of the calls is the order of the
    // columns. Elision measures with the painter's current font, which must be set before.
    const auto cell = [&](int width, const QString &text) {
        const QRect rect(x, first.top(), width, lineHeight);
        painter->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, width - 4));
        x += width;
    };
    cell(dateColumnWidth(), index.data(HistoryListModel::DateTextRole).toString());
    cell(usernameWidth, index.data(HistoryListModel::UsernameRole).toString());
    // In a row 800 wide with a 100 wide date column x is 250 here, so the title gets 696 - 250 -
    // 160 = 286. The platform then starts at 536 and ends at 616, where geometry() puts the label
    // cell.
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
        // Past its end the gradient keeps its last colour, which is fully transparent, so the
        // platform text would be invisible if drawn with the same pen.
        painter->setPen(palette.color(QPalette::Text));
        x += titleWidth;
    }
    cell(platformWidth, index.data(HistoryListModel::PlatformRole).toString());
    {
        // The label cell: the label, or a faint "[none]" under the pointer.
        const QString label = index.data(HistoryListModel::LabelRole).toString();
        const bool hovered = m_editing && m_editing->hoveredEntryId() == id;
        const QString text = !label.isEmpty() ? label : hovered ? QStringLiteral("[none]") : QString();
        painter->setFont(MainStyle::monoFont(11));
        if (label.isEmpty())
            painter->setOpacity(lineOpacity * 0.18);
        painter->setPen(label.isEmpty() ? palette.color(QPalette::Text)
                                        : MainStyle::color(nullptr, MainStyle::Tone::Secondary));
        painter->drawText(where.labelCell.adjusted(0, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideMiddle, labelWidth - 4));
    }
    painter->setOpacity(1.0);

    {
        // The original-source line, or the way to add one; orange just after a save.
        const QString sourceLine = index.data(HistoryListModel::SourceLineRole).toString();
        painter->setFont(MainStyle::font(10));
        const bool justSaved = m_editing && m_editing->recentlySavedId() == id;
        painter->setPen(MainStyle::color(nullptr, sourceLine.isEmpty() ? MainStyle::Tone::Tertiary
                                                  : justSaved          ? MainStyle::Tone::Orange
                                                                       : MainStyle::Tone::Secondary));
        const QRect second(where.sourceCell.left(), where.sourceCell.top(), first.right() - where.sourceCell.left(),
                           lineHeight);
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(sourceLine.isEmpty() ? addSourceText() : sourceLine,
                                                            Qt::ElideRight, second.width()));
    }

    // The proxy status lines, in their fixed order.
    painter->setFont(MainStyle::font(9));
    if (!where.failedLine.isNull()) {
        painter->setPen(proxyRed);
        painter->drawText(where.failedLine, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("proxy generation failed"));
    }
    if (!where.runningLine.isNull()) {
        // The text gives the reported progress, as measured by geometry(), and not the motion's
        // value that the bar is drawn with.
        painter->setPen(MainStyle::color(nullptr, MainStyle::Tone::Secondary));
        painter->drawText(where.runningLine, Qt::AlignLeft | Qt::AlignVCenter,
                          HistoryRowRules::proxyProgressText(progress.value_or(0.0)));
        painter->setPen(MainStyle::color(nullptr, MainStyle::Tone::Tertiary));
        painter->drawText(where.cancelButton, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("cancel"));
    }
    if (!where.readyLine.isNull()) {
        painter->setPen(proxyGreen);
        painter->drawText(where.readyLine, Qt::AlignLeft | Qt::AlignVCenter, readyText());
    }

    // The badges: the real proxies' kinds, or the tour's glowing stand-in.
    const Badges badges = badgesFor(index);
    for (qsizetype n = 0; n < where.badges.size(); ++n) {
        const QRect badge = where.badges.at(n);
        // tourAudio is tested before files is indexed, because the tour's badge has a rectangle
        // but may have no file.
        const bool audio = badges.tourAudio ? *badges.tourAudio : HistoryRowRules::isAudioProxy(badges.files.at(n));
        QColor colour = MainStyle::color(nullptr, MainStyle::Tone::Secondary);
        colour.setAlphaF(0.45f);
        if (badges.tourAudio) {
            const qreal glow = m_motion ? m_motion->glow() : 1.0;
            ProxyBadgePaint::paintTourBadge(painter, badge, audio, glow);
            colour = audio ? ProxyBadgePaint::audioColour() : ProxyBadgePaint::videoColour();
            colour.setAlphaF(float(0.5 + 0.5 * glow));
        }
        if (audio)
            paintWaveSymbol(painter, badge, colour);
        else
            FilmIconDragView::paintFilmSymbol(painter, badge, colour);
    }

    // The film icon: the drag handle and the menu's anchor. It looks the same with or without a
    // file; the tip and the missing drag tell them apart.
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage icon = FilmIconDragView::currentIcon(palette.color(QPalette::Text), ratio);
        QRect where(QPoint(0, 0), icon.deviceIndependentSize().toSize());
        where.moveCenter(iconRect(row).center());
        painter->drawImage(where, icon);
    }

    QColor divider = palette.color(QPalette::Mid);
    divider.setAlphaF(0.5f);
    // A fill, not a pen's line: a line reaches the raster engine one span a pixel, and a row's
    // few hundred spans wake its thread pool for every row painted.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), divider);
    painter->restore();
}
