#include "ui/widgets/HuePulse.h"

#include <cmath>

HuePulse::HuePulse(QObject *parent, int ticks)
    : QObject(parent)
    , m_ticks(ticks)
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &HuePulse::tick);
}

QColor HuePulse::colorFor(double hue)
{
    // A run may go twice round the wheel; the wheel itself takes hues from 0 up to (not including) 1.
    double wrapped = std::fmod(hue, 1.0);
    if (wrapped < 0)
        wrapped += 1.0;
    return QColor::fromHsvF(float(wrapped), 0.8f, 0.9f, 1.0f);
}

QColor HuePulse::color() const
{
    return colorFor(m_hue);
}

void HuePulse::start()
{
    m_tick = 0;
    m_hue = 0.0;
    m_animating = true;
    m_timer.start();
    Q_EMIT changed();
}

void HuePulse::stop()
{
    m_timer.stop();
    if (!m_animating)
        return;
    m_animating = false;
    Q_EMIT changed();
}

void HuePulse::tick()
{
    ++m_tick;
    if (m_tick <= m_ticks) {
        m_hue = double(m_tick) / 30.0;
    } else {
        // The hue keeps its last value; only the flag ends the colour.
        m_timer.stop();
        m_animating = false;
    }
    Q_EMIT changed();
}
