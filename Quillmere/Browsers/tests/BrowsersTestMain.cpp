// The browser tests share one application object of the windowing layer.
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
