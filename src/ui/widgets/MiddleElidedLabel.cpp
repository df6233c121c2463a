#include "MiddleElidedLabel.h"

#include "MainStyle.h"

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setToolTip(MainStyle::plainToolTip(text));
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
