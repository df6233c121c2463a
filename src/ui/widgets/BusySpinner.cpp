/*
 * Draws a ring of twelve spokes that fade behind a leading one, and moves that lead on with a
 * timer. Showing the widget starts the timer and hiding it stops it, so a hidden spinner does not
 * tick. Each tick advances `m_step` and asks for a repaint, which reads it back.
 */
#include "ui/widgets/BusySpinner.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kSpokes = 12;
constexpr int kTickMs = 80;

} // namespace

BusySpinner::BusySpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
}

QSize BusySpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_diameter / 2.0;
    QColor color = palette().color(QPalette::WindowText);
    QPen pen(color, qMax(1.5, m_diameter / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is the darkest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Age 0 gives an alpha of 1.0 and age 11 gives 1 - 0.75 * 11 / 12 = 0.3125, so no spoke
        // vanishes.
        color.setAlphaF(1.0 - 0.75 * age / kSpokes);
        pen.setColor(color);
        p.setPen(pen);
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
        p.restore();
    }
}

void BusySpinner::showEvent(QShowEvent *)
{
    m_timer.start(kTickMs, this);
}

void BusySpinner::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void BusySpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % kSpokes;
    update();
}
