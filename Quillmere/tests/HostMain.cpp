// The host tests share one application object of the windowing layer.
#include "Lib/testing/PrivatePhp.h"
#include "Lib/testing/TempFolder.h"
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A test that shows a web page (an HTML wizard) renders it in software without a screen.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Start-up associates project files with the program: in the desktop
    // files of a throw-away home, never the developer's own.
    const QM::Testing::CTempFolder desktopHome("qm-host-xdg");
    if (desktopHome.Path().empty())
        return 1;
    setenv("XDG_DATA_HOME", (desktopHome.Path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (desktopHome.Path() + "/config").c_str(), 1);
    // The debugger the host loads installs into, and rewrites, the PHP configuration the
    // detection finds: a private copy of the machine's.
    QM::Testing::UsePrivatePhpConfiguration();
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
