/*
 * Sends button clicks to the tour and shows what comes back: positionChanged calls refresh, which
 * reads the position again and sets texts and visibility from it.
 */
#include "ui/main/tour/TourBanner.h"

#include "ui/main/rules/GuidedTour.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TourBanner::TourBanner(GuidedTour *tour, QWidget *parent)
    : TourBannerFrame(parent)
    , m_tour(tour)
    , m_text(addTextLine(12))
    , m_note(addTextLine(10, 0.55))
{
    textColumn()->setSpacing(3);
    // The stop texts mark bold with "**".
    m_text->setTextFormat(Qt::MarkdownText);
    textColumn()->addStretch();

    connect(nextButton(), &QPushButton::clicked, tour, &GuidedTour::next);
    connect(prevButton(), &QPushButton::clicked, tour, &GuidedTour::previous);
    connect(skipButton(), &QPushButton::clicked, tour, &GuidedTour::skipTour);
    connect(tour, &GuidedTour::positionChanged, this, &TourBanner::refresh);
    // The signal reports only later changes, so the first state is read here.
    refresh();
}

void TourBanner::refresh()
{
    const TourPosition position = m_tour->position();
    const TourBannerText text = tourBannerText(position);
    m_text->setText(text.text);
    m_note->setText(text.note);
    m_note->setVisible(!text.note.isEmpty());
    prevButton()->setVisible(position.showPrev);
    // An empty text, as before the tour and after it, hides the whole row.
    setVisible(!text.text.isEmpty());
}
