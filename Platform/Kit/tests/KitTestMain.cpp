// The kit's tests share one application object of the windowing layer, created before any test runs.
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests never need a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
