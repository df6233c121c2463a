#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame every guided-tour banner shares: a column of white text on the accent colour, and at
// the trailing edge "next →" with "← prev" and "skip tour" below it. The owner fills the text
// column, adds the buttons a variant of its banner needs, and connects them; the frame knows
// nothing of the tour. GUI thread; owned by the banner's parent widget.
class TourBannerFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TourBannerFrame(QWidget *parent = nullptr);

    // The column the texts go in; its spacing is the owner's.
    QVBoxLayout *textColumn() const { return m_texts; }
    // A wrapping white label for the text column, at the pixel size and opacity given.
    QLabel *addTextLine(int pixelSize, qreal opacity = 1.0);

    QPushButton *nextButton() const { return m_next; }
    QPushButton *prevButton() const { return m_prev; }
    QPushButton *skipButton() const { return m_skip; }

    // Where an added button goes: the trailing column under "next →", or the row after
    // "skip tour".
    enum class Place { Column, Row };
    // A plain white button at the pixel size, weight and opacity given, at its natural size.
    QPushButton *addButton(Place place, const QString &text, int pixelSize, QFont::Weight weight, qreal opacity);

    // Gives a widget the white text, at the opacity given, of everything on a tour's accent
    // surface (this frame, and the cards that stand in for it).
    static void paintWhite(QWidget *w, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_texts;
    QVBoxLayout *m_column;
    QHBoxLayout *m_row;
    QPushButton *m_next;
    QPushButton *m_prev;
    QPushButton *m_skip;
};
