// A test program's main for tests that need one application object of the platform layer
// (fonts, boxes, waits), offscreen, with their logs in a throw-away data folder.
#include "Lib/testing/TempUserData.h"
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
