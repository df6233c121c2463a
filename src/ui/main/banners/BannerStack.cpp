/*
 * Builds the rows at the top of the window lazily. The constructor and two signal handlers decide
 * when a row is first needed; the two accessors create it on their first call and hand back the
 * same widget afterwards. The reminder row goes in at index 0 and the tour row at the end, so the
 * layout order holds whichever is built first.
 */
#include "ui/main/banners/BannerStack.h"

#include "ui/main/banners/UpdateReminderBanner.h"
#include "ui/main/rules/GuidedTour.h"
#include "ui/main/rules/TourState.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/widgets/TabChain.h"
#include "ui/main/tour/TourBanner.h"

#include <QVBoxLayout>

namespace {

bool tourBannerWanted(const GuidedTour &tour)
{
    return !tourBannerText(tour.position()).text.isEmpty();
}

} // namespace

BannerStack::BannerStack(UpdateReminder *reminder, GuidedTour *tour, QWidget *parent)
    : QWidget(parent)
    , m_reminderState(reminder)
    , m_tourState(tour)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(reminder, &UpdateReminder::visibleChanged, this, [this](bool visible) {
        // Passing on a hide for a row that does not exist would build it for nothing.
        if (visible || m_reminder)
            reminderBanner()->setVisible(visible);
    });
    // Once built, the tour's row follows the tour itself.
    connect(tour, &GuidedTour::positionChanged, this, [this] {
        if (!m_tour && tourBannerWanted(*m_tourState))
            tourBanner();
    });
    if (reminder->isVisible())
        reminderBanner();
    if (tourBannerWanted(*tour))
        tourBanner();
}

UpdateReminderBanner *BannerStack::reminderBanner()
{
    if (!m_reminder) {
        m_reminder = new UpdateReminderBanner(m_reminderState, this);
        // A row asked for while the reminder is off starts hidden; the signal only tells of later
        // changes.
        m_reminder->setVisible(m_reminderState->isVisible());
        m_column->insertWidget(0, m_reminder);
        // Tab reaches the rows in the order they stand in.
        TabChain::placeAfter(m_reminder, this);
    }
    return m_reminder;
}

TourBanner *BannerStack::tourBanner()
{
    if (!m_tour) {
        m_tour = new TourBanner(m_tourState, this);
        m_column->addWidget(m_tour);
        TabChain::placeAfter(m_tour, m_reminder ? static_cast<QWidget *>(m_reminder) : this);
    }
    return m_tour;
}
