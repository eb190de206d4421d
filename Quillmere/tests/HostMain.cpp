// The host tests share one application object of the windowing layer.
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Start-up associates project files with the program: in the desktop
    // files of a throw-away home, never the developer's own.
    char szDesktopHome[] = "/tmp/qm-host-xdg-XXXXXX";
    if (!mkdtemp(szDesktopHome))
        return 1;
    setenv("XDG_DATA_HOME", (std::string(szDesktopHome) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(szDesktopHome) + "/config").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    const int nResult = RUN_ALL_TESTS();
    std::error_code error;
    std::filesystem::remove_all(szDesktopHome, error);
    return nResult;
}
