#pragma once

#include <QTest>

#include <functional>

// Turns the event loop until `done` holds or `ms` have passed, and answers whether it holds: the
// tests' one way to wait for what a worker, a child process or a timer finishes.
[[nodiscard]] inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    for (int waited = 0; waited < ms && !done(); waited += 10)
        QTest::qWait(10);
    return done();
}
