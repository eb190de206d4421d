// The MySQL client's tests share one application object (the boxes and waits of the client
// need it) and a throw-away data folder for the log.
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
