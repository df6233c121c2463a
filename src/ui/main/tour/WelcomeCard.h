#pragma once

#include "ui/main/tour/ParentOverlay.h"

class GuidedTour;
class QPushButton;

// The guided tour's first stop: the main window dimmed, and a card that says what the
// application does, with "take the tour →" and "skip".
class WelcomeCard final : public ParentOverlay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeCard)

public:
    WelcomeCard(GuidedTour *tour, QWidget *parent);

    QPushButton *takeTourButton() const { return m_takeTour; }
    QPushButton *skipButton() const { return m_skip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_takeTour;
    QPushButton *m_skip;
};
