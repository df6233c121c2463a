#include <QApplication>
#include <gtest/gtest.h>

#include "TempHome.h"

int main(int argc, char **argv)
{
    TempHome::isolateProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
