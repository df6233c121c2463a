#include "main/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, IsTitledCorvantis)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Corvantis");
    EXPECT_EQ(window.objectName(), "main");
}
