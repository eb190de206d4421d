// The web layer's tests run the real engine without a screen. One application object for the
// whole program, made before any test runs.
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No GPU in a container: the engine renders in software.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    // The engine refuses to start as root with its sandbox on; CI runs as root.
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // The engine describes its graphics set-up at every start.
    setenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
