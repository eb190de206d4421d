// The real program on an X display with a window manager (Xvfb and openbox, started by this
// program): a project opens, one of its PHP files is handed over by a second start as a user's
// file manager would, and Alt+Right, pressed through the X server as a keyboard gives it, shows
// the preview. The first preview puts the page engine's first texture-drawn widget into the main
// window, which has its native window made again: inside the key's own handling the window
// system went on delivering the key to the native window it had, and the program died.
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Platform/tests/gui/ProgramOnDisplay.h"
#include "Platform/tests/gui/XDisplay.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace
{

bool g_bDisplay = false;

using CProgram = QM::Testing::CProgramOnDisplay;
using QM::Testing::RunXTool;

TEST(ModeKeyProgram, AltRightShowsThePreviewOfAFileHandedOverAndTheProgramGoesOn)
{
    ASSERT_TRUE(g_bDisplay) << "Xvfb and openbox did not start (tools/common.sh installs them)";
    QM::Testing::CTempFolder data("qm_modekey_data");
    QM::Testing::CTempFolder site("qm_modekey_site");
    QM::Testing::KeepUpdateCheckOnThisMachine(data.Path() + "/registry.db");
    Win::WriteFileAtomic(Win::FromUtf8(site.Path() + "/site.qmpprj"),
                         "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    Win::WriteFileAtomic(Win::FromUtf8(site.Path() + "/index.php"),
                         "<?php\n// The front page.\n$title = 'Shop';\n?>\n<html><body><h1><?php echo $title; ?></h1></body></html>\n");

    CProgram program(Win::FromUtf8(QM_PROGRAM_PATH), data.W(), {Win::FromUtf8(site.Path() + "/site.qmpprj")});
    ASSERT_FALSE(program.WaitUntilReady().empty()) << program.Errors();
    // The project's scan and first parses settle.
    program.WaitForEnd(3000);
    {
        // A second start hands the file over to the running program and ends.
        CProgram second(Win::FromUtf8(QM_PROGRAM_PATH), data.W(), {Win::FromUtf8(site.Path() + "/index.php")});
        EXPECT_TRUE(second.WaitForEnd(30000));
    }
    program.WaitForEnd(2000);
    ASSERT_TRUE(program.IsRunning()) << program.Errors();
    EXPECT_EQ(RunXTool({L"xdotool", L"key", L"alt+Right"}), 0);
    EXPECT_FALSE(program.WaitForEnd(4000)) << "the program ended on Alt+Right: " << program.ExitCode() << "\n"
                                           << program.Errors();
    ASSERT_TRUE(program.Kill(SIGTERM));
    EXPECT_EQ(program.ExitCode(), 0) << program.Errors();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QM::Testing::CXDisplay display;
    if (!GTEST_FLAG_GET(list_tests))
        g_bDisplay = display.Start();
    return RUN_ALL_TESTS();
}
