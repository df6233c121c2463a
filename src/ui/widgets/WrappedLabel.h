#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

// A word-wrapped label that remembers the height it needs at each width it was asked about. While
// a window's layouts settle they ask a wrapped label for its height at a dozen widths (with and
// without a scroll bar, before and after the window takes its size), most of them twice or more,
// and QLabel lays its whole text out afresh each time: forty layouts of each explanation when the
// settings open. What the height depends on (the text, its format, the font, margins, indent and
// alignment) is compared at each question, so a change to any of them starts afresh.
// GUI thread; owned by its parent.
class WrappedLabel final : public QLabel
{
public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    struct Measured
    {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QFont font;
        QMargins margins;
        int frame = 0;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool wraps = false;

        bool operator==(const Measured &other) const = default;
    };
    Measured measured() const;

    static constexpr int kRemembered = 16;
    mutable Measured m_for;
    mutable std::array<QSize, kRemembered> m_heights{}; // width, height
    mutable int m_count = 0;
    mutable int m_next = 0;
};
