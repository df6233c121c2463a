#include "ui/main/banners/BannerStack.h"

#include "ui/main/banners/UpdateReminderBanner.h"
#include "ui/main/rules/UpdateReminder.h"
#include "ui/main/tour/TourBanner.h"

#include <QVBoxLayout>

BannerStack::BannerStack(UpdateReminder *reminder, GuidedTour *tour, QWidget *parent)
    : QWidget(parent)
    , m_reminder(new UpdateReminderBanner(reminder, this))
    , m_tour(new TourBanner(tour, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_reminder);
    column->addWidget(m_tour);
    m_reminder->setVisible(reminder->isVisible());
    connect(reminder, &UpdateReminder::visibleChanged, m_reminder, &QWidget::setVisible);
}
