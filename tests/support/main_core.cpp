#include <QCoreApplication>
#include <gtest/gtest.h>

#include "TempHome.h"

int main(int argc, char **argv)
{
    // The home must move before Qt caches any standard path.
    TempHome::isolateProcess();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
