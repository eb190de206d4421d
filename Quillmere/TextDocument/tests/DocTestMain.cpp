// The document tests share one application object of the windowing layer and one running host.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    const int nResult = RUN_ALL_TESTS();
    DocTest::StopHost();
    return nResult;
}
