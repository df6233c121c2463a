#pragma once

#include <QWidget>

class GuidedTour;
class TourBanner;
class UpdateReminder;
class UpdateReminderBanner;

// The rows across the top of the main window: the update reminder, then the guided tour's row
// for the stop it is at in this window. Either, both or none show.
class BannerStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BannerStack)

public:
    BannerStack(UpdateReminder *reminder, GuidedTour *tour, QWidget *parent = nullptr);

    UpdateReminderBanner *reminderBanner() const { return m_reminder; }
    TourBanner *tourBanner() const { return m_tour; }

private:
    UpdateReminderBanner *m_reminder;
    TourBanner *m_tour;
};
