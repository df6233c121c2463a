#pragma once

#include <QWidget>

class GuidedTour;
class QVBoxLayout;
class TourBanner;
class UpdateReminder;
class UpdateReminderBanner;

// The rows across the top of the main window: the update reminder, then the guided tour's row
// for the stop it is at in this window. Either, both or none show. Each row is built when it
// first has something to show (most starts show neither), or when asked for.
class BannerStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BannerStack)

public:
    BannerStack(UpdateReminder *reminder, GuidedTour *tour, QWidget *parent = nullptr);

    UpdateReminderBanner *reminderBanner();
    TourBanner *tourBanner();

private:
    UpdateReminder *m_reminderState;
    GuidedTour *m_tourState;
    QVBoxLayout *m_column;
    UpdateReminderBanner *m_reminder = nullptr;
    TourBanner *m_tour = nullptr;
};
