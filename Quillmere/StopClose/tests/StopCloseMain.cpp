// The stop/close tests share one application object of the windowing layer.
#include "Lib/testing/TempFolder.h"
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Nothing here may reach the developer's own data.
    const QM::Testing::CTempFolder temp("qm-stopclose");
    if (!temp.Path().empty())
    {
        setenv("QM_USER_DATA", temp.Path().c_str(), 1);
        setenv("QM_REGISTRY_FILE", (temp.Path() + "/registry.sqlite").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
