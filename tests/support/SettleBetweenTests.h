#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "core/base/WorkPool.h"
#include "core/download/DownloadCompletion.h"

// The tests of one suite share a process (see SuiteTests.cmake). What a test left behind ends
// before the next one starts, as it would have with the process: work it left on the program's
// pool, on the downloads' fingerprint thread or on Qt's shared one (which would otherwise keep the
// next test's jobs waiting for a thread), and objects it handed to deleteLater.
class SettleBetweenTests : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &) override { settle(); }

    // Also run by a fixture before the services it owns go, which what the test left may hold.
    static void settle()
    {
        // The program's work first: its last step may still hand a piece to Qt's pool.
        WorkPool::waitForDone();
        // A download's fingerprint, which would otherwise write into the next test's home.
        DownloadCompletion::waitForFingerprints();
        QThreadPool::globalInstance()->waitForDone();
        // A queued call still on its way (a network reply's last signal from Qt's own thread) may
        // hand one more object to deleteLater: it is delivered first, a few times over.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};
