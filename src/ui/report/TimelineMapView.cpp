/*
 * Paints a scrollable timeline and animates its highlighted lanes. Changes of data or palette go
 * through refresh, which rebuilds m_content, stacks it into m_items at fixed heights, settles the
 * pulse and then sets the scroll range. paintEvent only reads that result and turns frames into
 * pixels with the current viewport width, so a resize just adjusts the scroll range. The animation
 * writes m_pulse and asks for a repaint without rebuilding anything.
 */
#include "ui/report/TimelineMapView.h"

#include "core/base/Defaults.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int outerMargin = 16; // outside the rounded area
constexpr int padding = 12;     // inside it, left and right of the axis and every lane
constexpr int stackSpacing = 1;
constexpr int edgePadding = 8;  // above the axis and below the last item
constexpr int axisHeight = 14;
// The two extra points leave one above and one below the lane, which is why paintEvent starts a
// lane at y + 1.
constexpr int laneRowHeight = TimelineMap::laneHeight + 2;
constexpr int sectionDividerHeight = 5; // a one-point rule with two points above and below
constexpr int smallLineHeight = 12;
constexpr int pulseMs = 750;

// Blends from `from` at t = 0 to `to` at t = 1. Alpha is blended as well, because a highlight's
// two colours may differ in opacity alone.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

TimelineMapView::TimelineMapView(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_presenter(presenter)
    , m_pulseAnimation(new QSequentialAnimationGroup(this))
{
    setObjectName(QStringLiteral("timelineMap"));
    setFrameShape(QFrame::NoFrame);
    // The margins lie outside the viewport, so painting and the width in barAreaWidth start inside
    // them.
    setViewportMargins(outerMargin, 0, outerMargin, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no background fill, whatever lies behind the map shows through at the rounded corners.
    viewport()->setAutoFillBackground(false);
    // One wheel or arrow step is 18 + 1 = 19 points, the distance from one lane to the next.
    verticalScrollBar()->setSingleStep(laneRowHeight + stackSpacing);

    // Off to on and back, eased both ways: a full swing every 1.5 s.
    for (const auto &[from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        // Each half starts at the value where the other ends, so the endless loop has no jump.
        auto *half = new QVariantAnimation(m_pulseAnimation);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(pulseMs);
        half->setEasingCurve(QEasingCurve::InOutSine);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_pulse = value.toReal();
            viewport()->update();
        });
        m_pulseAnimation->addAnimation(half);
    }
    m_pulseAnimation->setLoopCount(-1);

    connect(presenter, &ProjectAnalysisPresenter::resultChanged, this, &TimelineMapView::refresh);
    connect(presenter, &ProjectAnalysisPresenter::choicesChanged, this, &TimelineMapView::refresh);
    // These keys feed the tour highlight and the captions; other settings do not cause a rebuild.
    connect(&presenter->defaults(), &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::OnboardingStep || key == Defaults::Key::OnboardingReportStep
            || key == Defaults::Key::AttributionFormat)
            refresh();
    });
    refresh();
}

bool TimelineMapView::isPulsing() const
{
    return m_pulseAnimation->state() == QAbstractAnimation::Running;
}

TimelineMap::LaneColors TimelineMapView::colors() const
{
    return {Symbols::accent(this), Symbols::green(), Symbols::orange(), QColor(0xff, 0xcc, 0x00)};
}

void TimelineMapView::refresh()
{
    // The order matters. Replacing m_content invalidates the lane pointers held in m_items, so
    // layoutItems has to follow before anything reads them, and updateScrollRange needs the
    // m_height that layoutItems works out.
    m_content = TimelineMap::mapContent(m_presenter->reportState(), colors());
    layoutItems();
    restartPulse();
    updateScrollRange();
    viewport()->update();
}

void TimelineMapView::layoutItems()
{
    using Kind = Item::Kind;
    m_items.clear();
    int y = edgePadding;
    // Places each item below the last with one point between them. The axis takes 8 to 22, the
    // divider 23 to 24, and the first lane starts at 25, the second at 44.
    auto add = [&](Kind kind, int height, const TimelineMap::MapLane *lane = nullptr, const QString &text = {}) {
        if (!m_items.isEmpty())
            y += stackSpacing;
        m_items.append(Item{kind, y, height, lane, text});
        y += height;
    };
    add(Kind::Axis, axisHeight);
    add(Kind::Divider, 1);
    // Items keep the address of each lane, so the lists in m_content must stay untouched until the
    // next layoutItems.
    for (const TimelineMap::MapLane &lane : std::as_const(m_content.lanes))
        add(Kind::Lane, laneRowHeight, &lane);
    for (const auto &[heading, lanes] : {std::pair{QStringLiteral("audio"), &m_content.audio},
                                         std::pair{QStringLiteral("stock"), &m_content.stock}}) {
        // An empty section gets neither a rule nor a heading.
        if (lanes->isEmpty())
            continue;
        add(Kind::Divider, sectionDividerHeight);
        add(Kind::Heading, smallLineHeight, nullptr, heading);
        for (const TimelineMap::MapLane &lane : *lanes)
            add(Kind::Lane, laneRowHeight, &lane);
    }
    if (m_content.unidentified > 0) {
        add(Kind::Divider, sectionDividerHeight);
        add(Kind::Footer, smallLineHeight, nullptr, TimelineMap::footerText(m_content.unidentified));
    }
    m_height = y + edgePadding;
}

void TimelineMapView::restartPulse()
{
    QSet<QString> flashing;
    for (const QList<TimelineMap::MapLane> *lanes : {&m_content.lanes, &m_content.audio, &m_content.stock}) {
        for (const TimelineMap::MapLane &lane : *lanes) {
            if (lane.flash)
                flashing.insert(lane.identity());
        }
    }
    // If the same lanes are highlighted and the pulse already runs, it is left alone, so a refresh
    // for another reason does not make the colour jump back.
    if (flashing == m_flashing && (flashing.isEmpty() || isPulsing()))
        return;
    m_flashing = flashing;
    m_pulseAnimation->stop();
    // Stopping the group does not reset the phase, so it is set to 0 by hand; otherwise lanes
    // would keep a half-blended colour until the next value arrived.
    m_pulse = 0;
    if (!m_flashing.isEmpty())
        m_pulseAnimation->start();
}

void TimelineMapView::updateScrollRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content 300 high in a viewport of 200 scrolls from 0 to 100. Content that fits gives a range
    // of 0, and the scroll bar hides.
    verticalScrollBar()->setRange(0, std::max(0, m_height - viewport()->height()));
}

void TimelineMapView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TimelineMapView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Lane colours are stored in m_content when it is built, so a repaint alone would keep the old
    // palette.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

qreal TimelineMapView::barAreaWidth() const
{
    // A viewport 800 wide leaves 800 - 24 - 180 = 596 for bars. A very narrow one gives 0 instead
    // of a negative width.
    return std::max(0, viewport()->width() - 2 * padding - TimelineMap::labelWidth);
}

void TimelineMapView::paintEvent(QPaintEvent *)
{
    using Kind = Item::Kind;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = viewport()->rect();
    QPainterPath rounded;
    rounded.addRoundedRect(area, 6, 6);
    p.fillPath(rounded, withAlpha(Symbols::primary(this), 0.03));
    // Dividers span the full width and lanes scroll past the edges, so the clip keeps them inside
    // the rounded corners.
    p.setClipPath(rounded);

    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const qreal width = barAreaWidth();
    const qreal barLeft = padding + TimelineMap::labelWidth;
    const QFont laneFont = MainStyle::font(10);
    const QFontMetrics laneMetrics(laneFont);
    const QColor tertiary = Symbols::tertiary(this);

    // The first item that reaches into view; everything above it is skipped unread.
    auto item = std::lower_bound(m_items.cbegin(), m_items.cend(), top,
                                 [](const Item &it, int y) { return it.y + it.height < y; });
    // layoutItems only ever moves downwards, so the items are sorted by y. That allows the binary
    // search above and lets the loop end at the first item that starts below the view.
    for (; item != m_items.cend() && item->y <= bottom; ++item) {
        const qreal y = item->y - top;
        switch (item->kind) {
        case Kind::Axis:
            p.setFont(MainStyle::monoFont(9));
            p.setPen(tertiary);
            for (const TimelineMap::AxisLabel &label : std::as_const(m_content.axis)) {
                // The 80 wide box is centred 20 points right of the label's frame, so the label at
                // frame 0 reaches only 20 points into the caption column.
                const qreal x = barLeft + 20 + TimelineMap::frameOffset(label.frame, m_content.maxFrame, width);
                const QRectF box(x - 40, y + 6 - 7, 80, 14);
                p.drawText(box, Qt::AlignCenter, label.text);
            }
            break;
        case Kind::Divider: {
            const qreal mid = y + item->height / 2.0;
            p.fillRect(QRectF(0, mid - 0.5, area.width(), 1), palette().color(QPalette::Mid));
            break;
        }
        case Kind::Heading:
        case Kind::Footer:
            p.setFont(MainStyle::font(9, item->kind == Kind::Heading ? QFont::Medium : QFont::Normal));
            p.setPen(tertiary);
            p.drawText(QRectF(padding, y, area.width() - 2 * padding, item->height), Qt::AlignLeft | Qt::AlignVCenter,
                       item->text);
            break;
        case Kind::Lane: {
            const TimelineMap::MapLane &lane = *item->lane;
            const qreal laneTop = y + 1;
            p.setFont(laneFont);
            p.setPen(Symbols::primary(this));
            p.drawText(QRectF(padding, laneTop, TimelineMap::labelWidth, TimelineMap::laneHeight),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       laneMetrics.elidedText(lane.label, Qt::ElideRight, TimelineMap::labelWidth));
            // A still lane has the same colour in both phases, so only highlighted lanes need the
            // blend.
            const QColor fill = lane.flash ? mix(TimelineMap::displayColor(lane, false),
                                                 TimelineMap::displayColor(lane, true), m_pulse)
                                           : TimelineMap::displayColor(lane, false);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            for (const FrameRange &appearance : lane.appearances) {
                const QRectF bar = TimelineMap::barRect(appearance, m_content.maxFrame, width);
                // barRect measures from the corner of the lane's own bar area, so the bar is moved
                // to where that area sits in the viewport.
                p.drawRoundedRect(bar.translated(barLeft, laneTop), 2, 2);
            }
            break;
        }
        }
    }
}
