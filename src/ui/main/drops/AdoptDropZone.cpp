/*
 * Paints a clickable box whose look depends on two states: a drag hovering over the window, and a
 * glow asked for by the tour. The glow is read from the tour each time; followGlow compares it
 * with m_pulseOn and starts or stops a looping animation, whose value lands in m_phase and is
 * turned into opacity by paintEvent. A click opens the picker, and the chosen path leaves as
 * fileChosen.
 */
#include "ui/main/drops/AdoptDropZone.h"

#include "ui/main/drops/AdoptFilePicker.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

AdoptDropZone::AdoptDropZone(GuidedTour *tour, QWidget *parent)
    : QWidget(parent)
    , m_tour(tour)
    , m_breath(new QVariantAnimation(this))
{
    setFixedHeight(70);
    setCursor(Qt::PointingHandCursor);
    // One breath in and out every 2.2 s, for as long as the glow lasts.
    m_breath->setDuration(2200);
    m_breath->setStartValue(0.0);
    // The peak sits halfway, so the value climbs for 1.1 s and falls for 1.1 s. Both ends are 0,
    // which lets the loop join without a jump.
    m_breath->setKeyValueAt(0.5, 1.0);
    m_breath->setEndValue(0.0);
    m_breath->setEasingCurve(QEasingCurve::InOutSine);
    m_breath->setLoopCount(-1);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
    connect(tour, &GuidedTour::positionChanged, this, &AdoptDropZone::followGlow);
}

bool AdoptDropZone::isGlowing() const
{
    return m_tour->adoptDropGlow();
}

void AdoptDropZone::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
}

void AdoptDropZone::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor does not look at the tour's state, so a glow that was already due is picked
    // up here.
    followGlow();
}

void AdoptDropZone::followGlow()
{
    const bool glowing = isGlowing();
    // A tour move or a new show that leaves the glow as it was must not disturb the running breath
    // or its phase.
    if (glowing == m_pulseOn)
        return;
    m_pulseOn = glowing;
    if (glowing) {
        m_breath->start();
    } else {
        // Stops at once, without easing back.
        m_breath->stop();
        m_phase = 0.0;
    }
    update();
}

void AdoptDropZone::mouseReleaseEvent(QMouseEvent *event)
{
    // The release comes here even when the pointer has left the box since the press; letting go
    // outside cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    AdoptFilePicker::pick(window(), [this](const QString &path) { Q_EMIT fileChosen(path); });
}

void AdoptDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = MainStyle::color(this, MainStyle::Tone::Accent);
    const QColor secondary = MainStyle::color(this, MainStyle::Tone::Secondary);
    const bool glowing = isGlowing();

    QColor border = withAlpha(secondary, 0.2);
    QColor fill = Qt::transparent;
    // A hovering drag wins over the glow for the colours only. The frame still goes by the glow,
    // solid and 2 wide.
    if (m_dropTargeted) {
        border = withAlpha(accent, 0.5);
        fill = withAlpha(accent, 0.04);
    } else if (glowing) {
        border = withAlpha(accent, mix(0.3, 0.7, m_phase));
        fill = withAlpha(accent, mix(0.02, 0.07, m_phase));
    }

    const qreal width = glowing ? 2.0 : 1.0;
    // A pen is centred on its path, so the box shrinks by half the pen's width on each side;
    // without that the outer half of the line would be clipped.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, fill);
    QPen pen(border, width);
    if (!glowing)
        pen.setDashPattern({6.0, 4.0});
    painter.setPen(pen);
    painter.drawPath(shape);

    // The symbol and two lines, centred, 4 points apart.
    const QFont titleFont = MainStyle::font(12, QFont::Medium);
    const QFont hintFont = MainStyle::font(10);
    const QString title = QStringLiteral("adopt external file");
    const QString hint = QStringLiteral("drag a file to adopt, or a folder to batch adopt");
    const int symbolSize = 24;
    const int total = symbolSize + 4 + QFontMetrics(titleFont).height() + 4 + QFontMetrics(hintFont).height();
    int y = (height() - total) / 2;
    const QColor symbolColor = m_dropTargeted ? withAlpha(accent, 0.6) : withAlpha(secondary, 0.55);
    painter.drawPixmap(QRect((this->width() - symbolSize) / 2, y, symbolSize, symbolSize),
                       Symbols::pixmap(Symbol::DocBadgePlus, symbolColor, symbolSize, devicePixelRatioF()));
    y += symbolSize + 4;
    painter.setFont(titleFont);
    painter.setPen(m_dropTargeted ? secondary : withAlpha(secondary, 0.75));
    painter.drawText(QRect(0, y, this->width(), QFontMetrics(titleFont).height()), Qt::AlignCenter, title);
    y += QFontMetrics(titleFont).height() + 4;
    painter.setFont(hintFont);
    painter.setPen(m_dropTargeted ? secondary : withAlpha(secondary, 0.5));
    painter.drawText(QRect(0, y, this->width(), QFontMetrics(hintFont).height()), Qt::AlignCenter, hint);
}
