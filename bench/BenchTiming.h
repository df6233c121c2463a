#pragma once

// The best of several timed passes: what other work on the machine adds to a pass is left out.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

inline double bestSecondsOf(int passes, const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}
