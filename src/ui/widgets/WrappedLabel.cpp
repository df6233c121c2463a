/*
 * Answers repeated height questions from a small ring of width and height pairs, which is emptied
 * as soon as anything measured() reports has changed.
 */
#include "ui/widgets/WrappedLabel.h"

#include <algorithm>

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappedLabel::Measured WrappedLabel::measured() const
{
    return {.text = text(),
            .format = textFormat(),
            .font = font(),
            .margins = contentsMargins(),
            .frame = frameWidth(),
            .margin = margin(),
            .indent = indent(),
            .alignment = alignment(),
            .wraps = wordWrap()};
}

int WrappedLabel::heightForWidth(int width) const
{
    Measured now = measured();
    if (!(now == m_for)) {
        m_for = std::move(now);
        // Resetting the two counters is enough, since the search below reads only the first
        // m_count slots.
        m_count = 0;
        m_next = 0;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_heights[i].width() == width)
            return m_heights[i].height();
    }
    const int height = QLabel::heightForWidth(width);
    // The oldest width goes first: a layout that has settled asks again about the newest.
    m_heights[m_next] = QSize(width, height);
    // After slot 15 this returns to 0, so the 17th width overwrites the first, while m_count stays
    // at 16.
    m_next = (m_next + 1) % kRemembered;
    m_count = std::min(m_count + 1, kRemembered);
    return height;
}
