#include "ui/widgets/MiddleElidedLabel.h"

#include "ui/widgets/MainStyle.h"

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
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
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
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
}
