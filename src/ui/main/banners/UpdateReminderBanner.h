#pragma once

#include <QWidget>

class QPushButton;
class UpdateReminder;

// The yellow row at the top of the main window saying that automatic updates are off, with
// "check now", "turn on" and "dismiss".
class UpdateReminderBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateReminderBanner)

public:
    explicit UpdateReminderBanner(UpdateReminder *reminder, QWidget *parent = nullptr);

    QPushButton *checkNowButton() const { return m_checkNow; }
    QPushButton *turnOnButton() const { return m_turnOn; }
    QPushButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_checkNow;
    QPushButton *m_turnOn;
    QPushButton *m_dismiss;
};
