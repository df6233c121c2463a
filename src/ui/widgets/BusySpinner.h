#pragma once

#include <QBasicTimer>
#include <QWidget>

// An indeterminate progress spinner: a ring of fading spokes that turns while it is visible.
class BusySpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusySpinner)

public:
    explicit BusySpinner(int diameter, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_diameter;
    int m_step = 0;
    QBasicTimer m_timer;
};
