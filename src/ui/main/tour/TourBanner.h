#pragma once

#include "ui/widgets/TourBannerFrame.h"

class GuidedTour;
class QLabel;

// The guided tour's row in the main window's banner stack: the text of the current stop on the
// accent colour, with "next →", "← prev" and "skip tour". Hidden before the tour starts and
// after it ends.
class TourBanner final : public TourBannerFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TourBanner)

public:
    explicit TourBanner(GuidedTour *tour, QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }

private:
    void refresh();

    GuidedTour *m_tour;
    QLabel *m_text;
    QLabel *m_note;
};
