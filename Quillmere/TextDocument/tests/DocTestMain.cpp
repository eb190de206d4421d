// The document tests share one application object of the windowing layer and one running host.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Lib/testing/PrivatePhp.h"

#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The host loads the debugger, whose detection and port setting reach the PHP configuration
    // php-cli reads: a private copy of the machine's.
    QM::Testing::UsePrivatePhpConfiguration();
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    const int nResult = RUN_ALL_TESTS();
    DocTest::StopHost();
    return nResult;
}
