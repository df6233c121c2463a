/*
 * Draws attention to a button by letting a glow, an outline and the text colour swell and fade
 * together. One number, the emphasis from 0 to 1, controls all three. A looping pulse or a single
 * fade-out feeds it through setEmphasis(), and setPulsing() makes sure that only one of the two
 * runs. At 0 the button looks like an ordinary one.
 */
#include "ui/settings/PulsingButton.h"

#include "ui/widgets/MainStyle.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace {

QVariantAnimation *ramp(qreal from, qreal to, int ms, QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    return animation;
}

} // namespace

PulsingButton::PulsingButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_fade(ramp(1.0, 0.0, fadeOutMs, this))
    , m_shadow(new QGraphicsDropShadowEffect(this))
{
    setFont(MainStyle::font(11));
    // Taken once, before any tinting. Each later tint starts from this copy, so tints do not build
    // up on one another.
    m_restingPalette = palette();

    // Up and down again, each way eased, for as long as the pulse lasts.
    auto *group = new QSequentialAnimationGroup(this);
    QVariantAnimation *up = ramp(0.0, 1.0, halfPeriodMs, group);
    QVariantAnimation *down = ramp(1.0, 0.0, halfPeriodMs, group);
    group->addAnimation(up);
    group->addAnimation(down);
    // A count of -1 repeats until stop() is called; one full cycle lasts twice halfPeriodMs.
    group->setLoopCount(-1);
    m_pulse = group;
    for (QVariantAnimation *step : {up, down, m_fade})
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setEmphasis(v.toReal()); });

    m_shadow->setOffset(0, 0);
    m_shadow->setBlurRadius(8);
    // Off at rest, so the effect adds nothing to the drawing until the emphasis rises above 0.
    m_shadow->setEnabled(false);
    setGraphicsEffect(m_shadow);
}

// Mixes each channel in a straight line, alpha included: from 0.2 to 1.0 at t = 0.25 gives 0.4.
QColor PulsingButton::blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor PulsingButton::accent() const
{
    return MainStyle::color(this, MainStyle::Tone::Accent);
}

bool PulsingButton::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void PulsingButton::setPulsing(bool on)
{
    if (on == isPulsing())
        return;
    if (on) {
        // A fade still running would also write the emphasis and compete with the pulse.
        m_fade->stop();
        m_pulse->start();
        return;
    }
    // Stopping leaves m_emphasis at its last value, and the fade begins there to avoid a jump.
    // Stopped at 0.4, it goes from 0.4 to 0 over the full fadeOutMs.
    m_pulse->stop();
    m_fade->setStartValue(m_emphasis);
    m_fade->start();
}

void PulsingButton::setEmphasis(qreal emphasis)
{
    m_emphasis = emphasis;
    const QColor mark = accent();
    QColor shadow = mark;
    shadow.setAlphaF(float(0.6 * emphasis));
    m_shadow->setColor(shadow);
    m_shadow->setEnabled(emphasis > 0.0);
    QPalette tinted = m_restingPalette;
    // The disabled colours stay as they were, so a disabled button keeps its usual text.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        tinted.setColor(group, QPalette::ButtonText,
                        blend(m_restingPalette.color(group, QPalette::ButtonText), mark, emphasis));
    setPalette(emphasis > 0.0 ? tinted : m_restingPalette);
    update();
    Q_EMIT emphasisChanged(emphasis);
}

void PulsingButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_emphasis <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = accent();
    outline.setAlphaF(float(m_emphasis));
    // A pen is centred on its path, so the rectangle is inset by half the width, 0.75 on each
    // side; the outer edge of the stroke then meets the widget's bounds without being clipped.
    constexpr qreal width = 1.5;
    painter.setPen(QPen(outline, width));
    painter.setBrush(Qt::NoBrush);
    // The stroke lies wholly inside the bounds.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 5, 5);
}
