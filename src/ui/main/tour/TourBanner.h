#pragma once

#include <QWidget>

class GuidedTour;
class QLabel;
class QPushButton;

// The guided tour's row in the main window's banner stack: the text of the current stop on the
// accent colour, with "next →", "← prev" and "skip tour". Hidden before the tour starts and
// after it ends.
class TourBanner : public QWidget
{
    Q_OBJECT

public:
    explicit TourBanner(GuidedTour *tour, QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *prevButton() const { return m_prev; }
    QPushButton *skipButton() const { return m_skip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    GuidedTour *m_tour;
    QLabel *m_text;
    QLabel *m_note;
    QPushButton *m_next;
    QPushButton *m_prev;
    QPushButton *m_skip;
};
