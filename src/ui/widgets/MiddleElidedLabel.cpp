#include "ui/widgets/MiddleElidedLabel.h"

#include "ui/widgets/MainStyle.h"

#include <QEvent>

#include <algorithm>

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setToolTip(MainStyle::plainToolTip(text));
}

void MiddleElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(MainStyle::plainToolTip(text));
    elide();
}

void MiddleElidedLabel::elide()
{
    // Shortened to the room inside the margins, where the text is drawn: to the whole width the
    // end of a long word would be cut off at the edge instead.
    const int room = contentsRect().width() - 2 * margin();
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(room, 0)));
}

void MiddleElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

QSize MiddleElidedLabel::sizeHint() const
{
    // Asks for the whole text, whatever it was last shortened to.
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_full) + 2 * margin() + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {40, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}
