#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>

// A short run through the colour wheel that draws the eye to one control (the footer's
// "help/faq" after a failed download, the preview's "show in folder" after a new file): every
// 50 ms for 3 s the hue moves on by 1/30, twice round the wheel, then the control returns to its
// normal colour. Starting it again while it runs starts it over. GUI thread only.
class HuePulse : public QObject
{
    Q_OBJECT

public:
    static constexpr int tickMs = 50;
    static constexpr int ticks = 60;

    explicit HuePulse(QObject *parent = nullptr);

    bool isAnimating() const { return m_animating; }
    // The run's position, 0 to 2.0 (two turns of the wheel).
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
    int m_tick = 0;
    double m_hue = 0.0;
    bool m_animating = false;
};
