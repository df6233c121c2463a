#pragma once

#include <QColor>
#include <QPushButton>

class QAbstractAnimation;
class QGraphicsDropShadowEffect;
class QVariantAnimation;

// A bordered button that can draw the eye: while it pulses, its emphasis fades from 0 to 1 and
// back in 0.7 s ease-in-out steps, forever. At full emphasis its text takes the accent colour,
// a rounded outline in the accent colour (radius 5, 1.5 wide) lies inside its bounds and a shadow
// in the accent colour at 0.6 opacity (radius 8) surrounds it. Stopping fades the marks out in
// the default animation time. GUI thread; owned by its parent widget.
class PulsingButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PulsingButton)

public:
    static constexpr int halfPeriodMs = 700;
    static constexpr int fadeOutMs = 350;

    PulsingButton(const QString &text, QWidget *parent);

    void setPulsing(bool on);
    bool isPulsing() const;
    // 0: no marks; 1: the marks in full.
    qreal emphasis() const { return m_emphasis; }
    QColor accent() const;
    // The running animation (the pulse or its fade-out), for tests.
    QAbstractAnimation *pulse() const { return m_pulse; }
    // The colour `t` of the way from `from` to `to`.
    static QColor blend(const QColor &from, const QColor &to, qreal t);

Q_SIGNALS:
    void emphasisChanged(qreal emphasis);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setEmphasis(qreal emphasis);

    QAbstractAnimation *m_pulse;
    QVariantAnimation *m_fade;
    QGraphicsDropShadowEffect *m_shadow;
    QPalette m_restingPalette;
    qreal m_emphasis = 0.0;
};
