/*
 * Animates one number, m_presence, between 0 and 1 and paints the note from it. follow starts the
 * motion when the tour's hint changes, each new value repaints, and the finished handler hides the
 * widget once the value is back at 0. A hint already visible at construction appears at once,
 * without motion.
 */
#include "ui/main/tour/SkipHint.h"

#include "ui/main/rules/GuidedTour.h"
#include "ui/widgets/MainStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

SkipHint::SkipHint(GuidedTour *tour, QWidget *parent)
    : ParentOverlay(parent)
    , m_motion(new QVariantAnimation(this))
{
    // The overlay covers the whole parent and would otherwise take the clicks meant for the
    // widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motion->setDuration(250);
    m_motion->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        update();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this] { setVisible(m_presence > 0.0); });
    connect(tour, &GuidedTour::skipHintVisibleChanged, this, &SkipHint::follow);
    if (tour->skipHintVisible()) {
        m_presence = 1.0;
        show();
    } else {
        hide();
    }
}

void SkipHint::follow(bool visible)
{
    show();
    m_motion->stop();
    // Starting from the current value lets a change in mid-motion turn round from where the note
    // stands.
    m_motion->setStartValue(m_presence);
    m_motion->setEndValue(visible ? 1.0 : 0.0);
    m_motion->start();
}

void SkipHint::paintEvent(QPaintEvent *)
{
    if (m_presence <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = MainStyle::font(12, QFont::Medium);
    const QFontMetrics metrics(font);
    // The text is centred, so this leaves 14 points on each side and 8 above and below.
    const QSize pill(metrics.horizontalAdvance(text) + 28, metrics.height() + 16);
    // Slides down from above the top edge to 10 points below it.
    const int top = int(-pill.height() + (pill.height() + 10) * m_presence);
    // With a pill 30 high, top is -30 at presence 0, -10 at 0.5 and 10 at 1.
    const QRect box(QPoint((width() - pill.width()) / 2, top), pill);
    painter.setOpacity(m_presence);

    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(box.translated(0, 2)), 8, 8);
    painter.fillPath(shadow, QColor(0, 0, 0, 38));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 8, 8);
    QColor fill = MainStyle::color(this, MainStyle::Tone::Accent);
    fill.setAlphaF(0.92f);
    painter.fillPath(shape, fill);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}
