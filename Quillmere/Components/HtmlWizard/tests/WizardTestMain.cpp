// The wizard's tests share one application object of the windowing layer and, for the dialog,
// one running host; the web engine renders in software without a screen.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_LOGGING_RULES", "qt.webenginecontext.debug=false", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    const int nResult = RUN_ALL_TESTS();
    DocTest::StopHost();
    return nResult;
}
