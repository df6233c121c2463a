/*
 * Draws proxy progress and pulsing badges from plain numbers, and supplies those numbers from a
 * running clock. The painting functions hold no state: a shown progress of up to 0.01 selects the
 * shimmer at the given phase, a higher one the solid fill. ProxyRowMotion derives phase, glow and
 * gliding progress from one elapsed timer, so its repaint timer can stop and restart without
 * resetting them.
 */
#include "ui/history/ProxyBadgePaint.h"

#include "ui/widgets/MainStyle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace ProxyBadgePaint {

std::optional<qreal> barWidth(double progress, qreal areaWidth)
{
    // Written as a negated comparison so that a NaN progress also counts as having no bar. With an
    // area 200 wide, 0.005 gives no width, 0.5 gives 100, and 1.2 is capped at 200.
    if (!(progress > 0.01))
        return std::nullopt;
    return areaWidth * qMin(progress, 1.0);
}

qreal shimmerWidth(qreal areaWidth)
{
    return areaWidth * 0.45;
}

qreal shimmerLeft(qreal phase, qreal areaWidth)
{
    const qreal band = shimmerWidth(areaWidth);
    // For an area 200 wide the band is 90: phase 0 puts it at -90, phase 0.5 at 55 and phase 1 at
    // 200, so it is out of view at both ends of a sweep.
    return (areaWidth + band) * phase - band;
}

void paintProgress(QPainter *painter, const QRectF &area, const QColor &accent, double shownProgress,
                   qreal shimmerPhase)
{
    QColor base = accent;
    base.setAlphaF(0.05f);
    QColor fill = accent;
    fill.setAlphaF(0.18f);
    painter->save();
    // The shimmer band starts and ends outside the area, so without the clip it would paint over
    // whatever lies beside it.
    painter->setClipRect(area);
    painter->fillRect(area, base);
    if (const auto width = barWidth(shownProgress, area.width())) {
        painter->fillRect(QRectF(area.left(), area.top(), *width, area.height()), fill);
    } else {
        // A soft-edged band: the blur of the moving stripe, drawn as a gradient.
        const qreal band = shimmerWidth(area.width());
        const qreal left = area.left() + shimmerLeft(shimmerPhase, area.width());
        QLinearGradient gradient(left, 0, left + band, 0);
        QColor clear = fill;
        clear.setAlphaF(0.0f);
        gradient.setColorAt(0.0, clear);
        gradient.setColorAt(0.3, fill);
        gradient.setColorAt(0.7, fill);
        gradient.setColorAt(1.0, clear);
        painter->fillRect(QRectF(left, area.top(), band, area.height()), gradient);
    }
    painter->restore();
}

QColor audioColour()
{
    return MainStyle::color(nullptr, MainStyle::Tone::Orange);
}

QColor videoColour()
{
    return MainStyle::color(nullptr, MainStyle::Tone::Green);
}

void paintTourBadge(QPainter *painter, const QRectF &badge, bool audio, qreal glow)
{
    const QColor colour = audio ? audioColour() : videoColour();
    const qreal radius = 2 + 5 * glow;
    QColor halo = colour;
    halo.setAlphaF(float(0.15 + 0.75 * glow));
    QColor clear = colour;
    clear.setAlphaF(0.0f);
    const QPointF centre = badge.center();
    const qreal reach = badge.width() / 2 + radius;
    QRadialGradient gradient(centre, reach);
    gradient.setColorAt(0.0, halo);
    // The halo stays at full strength out to the badge's edge and fades over the remaining radius.
    // A badge 20 wide at glow 1 has radius 7 and reach 17, so the fade begins at about 0.59, which
    // is 10 from the centre.
    gradient.setColorAt(qMax(0.0, 1.0 - radius / reach), halo);
    gradient.setColorAt(1.0, clear);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, reach, reach);
    painter->restore();
}

} // namespace ProxyBadgePaint

ProxyRowMotion::ProxyRowMotion(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, &ProxyRowMotion::tick);
}

void ProxyRowMotion::setRunning(bool running)
{
    if (running && !m_timer.isActive())
        m_timer.start();
    else if (!running)
        m_timer.stop();
}

qreal ProxyRowMotion::shimmerPhase() const
{
    return qreal(now() % ProxyBadgePaint::shimmerSweepMs) / ProxyBadgePaint::shimmerSweepMs;
}

qreal ProxyRowMotion::glow() const
{
    // Up over one half period, down over the next, eased at both ends.
    const int period = 2 * ProxyBadgePaint::glowHalfPeriodMs;
    // t runs from 0 up to 2 over a full period. At 1275 ms it is 1.5, which folds back to 0.5 on
    // the way down.
    const qreal t = qreal(now() % period) / ProxyBadgePaint::glowHalfPeriodMs;
    static const QEasingCurve ease(QEasingCurve::InOutQuad);
    return ease.valueForProgress(t <= 1 ? t : 2 - t);
}

double ProxyRowMotion::shownProgress(const QUuid &id, double target) const
{
    const auto it = m_bars.find(id);
    if (it == m_bars.end()) {
        // The lookup records the entry even though the method is const, which is why the hash is
        // mutable. It stays until forget() removes it.
        m_bars.insert(id, {target, target, now()});
        return target;
    }
    const auto along = [this](const Glide &glide) {
        // Capped at 1 so a finished glide rests on its target. A glide from 0.2 to 0.6 draws 0.4
        // after 200 ms.
        const double t = qMin(1.0, double(now() - glide.start) / ProxyBadgePaint::barAnimationMs);
        return glide.from + (glide.to - glide.from) * t;
    };
    // The bar appears at once in place of the shimmer, and glides from then on.
    if (it->to != target)
        *it = it->to > 0.01 ? Glide{along(*it), target, now()} : Glide{target, target, now()};
    return along(*it);
}
