/*
 * Draws a file name as two pieces, base and extension, centred as one block. setName stores the
 * split name along with whether its base was cut; sizeHint and paintEvent both measure from that,
 * and their width rules have to stay the same. A cut base counts as cutWidth however wide its
 * letters are, an uncut one as its real width.
 */
#include "ui/main/preview/FileNameLine.h"

#include "ui/widgets/MainStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {

QFont lineFont()
{
    return MainStyle::monoFont(10);
}

} // namespace

FileNameLine::FileNameLine(QWidget *parent)
    : QWidget(parent)
{
    setFont(lineFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FileNameLine::setName(const QString &name)
{
    m_line = PreviewTarget::nameLine(name);
    setToolTip(MainStyle::plainToolTip(name));
    updateGeometry();
    update();
}

QSize FileNameLine::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int base = m_line.cut ? cutWidth : metrics.horizontalAdvance(m_line.base);
    return {base + metrics.horizontalAdvance(m_line.extension), metrics.height()};
}

void FileNameLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QColor color = MainStyle::color(this, MainStyle::Tone::Secondary);
    const int baseWidth = m_line.cut ? cutWidth : metrics.horizontalAdvance(m_line.base);
    const int total = baseWidth + metrics.horizontalAdvance(m_line.extension);
    // A widget 300 wide with a total of 260 starts the text at 20. One narrower than the text
    // starts at 0, so the beginning stays in view.
    const int left = qMax(0, (width() - total) / 2);
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;

    if (m_line.cut) {
        // Full colour for the first 30 % of the frame, then fading to nothing at its end.
        QLinearGradient fade(left, 0, left + cutWidth, 0);
        fade.setColorAt(0.0, color);
        fade.setColorAt(0.3, color);
        QColor clear = color;
        clear.setAlpha(0);
        fade.setColorAt(1.0, clear);
        painter.setPen(QPen(QBrush(fade), 1));
        // The clip keeps the base out of the space where the extension goes, and has to be lifted
        // before that is drawn.
        painter.setClipRect(QRect(left, 0, cutWidth, height()));
        painter.drawText(left, baseline, m_line.base);
        painter.setClipping(false);
    } else {
        painter.setPen(color);
        painter.drawText(left, baseline, m_line.base);
    }
    painter.setPen(color);
    painter.drawText(left + baseWidth, baseline, m_line.extension);
}
