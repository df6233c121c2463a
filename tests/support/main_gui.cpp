#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "SanitizerDefaults.h"
#include "SettleBetweenTests.h"
#include "TempHome.h"
#include "core/base/WorkPool.h"

int main(int argc, char **argv)
{
    TempHome::isolateProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettleBetweenTests);
    const int failed = RUN_ALL_TESTS();
    // Work a test left on either pool ends before the process does: a pool thread that outlives
    // main() frees its OpenSSL thread state after the library's exit handler already has.
    WorkPool::waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    return failed;
}
