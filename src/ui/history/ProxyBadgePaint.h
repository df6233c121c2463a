#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <QUuid>

#include <optional>

class QPainter;

// How the rows draw proxies: the background of a running job (a fill that follows the progress,
// or a sweeping shimmer before the first report above 1 %), the badge of an existing proxy, and
// the tour's pulsing stand-in badge. GUI thread.
namespace ProxyBadgePaint {

inline constexpr int barAnimationMs = 400;
inline constexpr int shimmerSweepMs = 1600;
inline constexpr int glowHalfPeriodMs = 850;

// The progress fill's width, or nothing while the shimmer shows (up to 1 %).
std::optional<qreal> barWidth(double progress, qreal areaWidth);
// The shimmer band's left edge at a phase from 0 to 1: from just before the leading edge to just
// past the trailing one.
qreal shimmerLeft(qreal phase, qreal areaWidth);
qreal shimmerWidth(qreal areaWidth);

void paintProgress(QPainter *painter, const QRectF &area, const QColor &accent, double shownProgress,
                   qreal shimmerPhase);
// glow: 0 (dim, 50 % tint, small faint halo) to 1 (full tint, wide bright halo).
void paintTourBadge(QPainter *painter, const QRectF &badge, bool audio, qreal glow);
QColor audioColour();
QColor videoColour();

} // namespace ProxyBadgePaint

// The clock of the rows' moving parts: the shimmer, the tour badges' pulse and each bar's glide
// to its next width. It ticks only while something moves and asks the view to repaint.
class ProxyRowMotion final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProxyRowMotion)

public:
    explicit ProxyRowMotion(QObject *parent = nullptr);

    // Whether anything moves; the clock stops when nothing does.
    void setRunning(bool running);
    bool running() const { return m_timer.isActive(); }

    qreal shimmerPhase() const;
    qreal glow() const;
    // The width fraction to draw for a job now: a new target starts a 0.4 s glide from what was
    // drawn; an entry seen for the first time is drawn at its target at once.
    double shownProgress(const QUuid &id, double target) const;
    void forget(const QUuid &id) { m_bars.remove(id); }

Q_SIGNALS:
    void tick();

private:
    struct Glide
    {
        double from = 0;
        double to = 0;
        qint64 start = 0;
    };
    qint64 now() const { return m_clock.elapsed(); }

    QElapsedTimer m_clock;
    QTimer m_timer;
    mutable QHash<QUuid, Glide> m_bars;
};
