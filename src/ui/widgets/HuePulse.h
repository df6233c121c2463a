#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

// A short run through the colour wheel that draws the eye to one control: every 50 ms the hue
// moves on by 1/30 for the run's number of ticks, then the control returns to its normal colour.
// The footer's "help/faq" after a failed download and the preview's "show in folder" after a new
// file go twice round the wheel (60 ticks, 3 s); the help page's Update Core heading once (30
// ticks, 1.5 s). Starting it again while it runs starts it over, on the same timer. GUI thread only.
class HuePulse final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HuePulse)

public:
    static constexpr int tickMs = 50;
    static constexpr int twoTurns = 60;
    static constexpr int oneTurn = 30;

    explicit HuePulse(QObject *parent = nullptr, int ticks = twoTurns);

    bool isAnimating() const { return m_animating; }
    // The run's position, from 0 to ticks / 30 (2.0 after two turns of the wheel).
    double hue() const { return m_hue; }
    // The colour to draw while the run lasts: the hue wrapped onto the wheel, saturation 0.8,
    // brightness 0.9.
    QColor color() const;
    static QColor colorFor(double hue);

    void start();
    // Ends a run at once (the help pulse stops when the error state ends).
    void stop();

Q_SIGNALS:
    void changed();

private:
    void tick();

    QTimer m_timer;
    int m_ticks;
    int m_tick = 0;
    double m_hue = 0.0;
    bool m_animating = false;
};
