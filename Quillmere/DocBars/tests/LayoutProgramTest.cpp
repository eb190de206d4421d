// The real program on an X display with a window manager (Xvfb and openbox, started by this
// program): the user closes a bar with its caption's button and moves and resizes the window
// through the window manager, the program is killed without a chance to write anything, and the
// next start shows the layout the user left.
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Platform/tests/gui/ProgramOnDisplay.h"
#include "Platform/tests/gui/XDisplay.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

bool g_bDisplay = false;

struct SRect
{
    int l = 0, t = 0, r = 0, b = 0;
};

SRect ParseRect(const std::string& s)
{
    SRect rc;
    std::sscanf(s.c_str(), "%d,%d,%d,%d", &rc.l, &rc.t, &rc.r, &rc.b);
    return rc;
}

// What the ready report says of the window: the frame's rectangle and each bar's line.
struct SLayout
{
    SRect frame;
    struct SBar
    {
        bool bShown = false;
        std::string sSide;
        SRect rect;
    };
    std::map<std::string, SBar> bars;
};

SLayout ParseLayout(const std::string& sState)
{
    SLayout layout;
    std::istringstream in(sState);
    for (std::string sLine; std::getline(in, sLine);)
    {
        if (sLine.rfind("frame: ", 0) == 0)
            layout.frame = ParseRect(sLine.substr(7));
        if (sLine.rfind("bar: ", 0) != 0)
            continue;
        std::vector<std::string> aParts;
        std::size_t nStart = 5;
        for (std::size_t nAt; (nAt = sLine.find(" | ", nStart)) != std::string::npos; nStart = nAt + 3)
            aParts.push_back(sLine.substr(nStart, nAt - nStart));
        aParts.push_back(sLine.substr(nStart));
        if (aParts.size() == 4)
            layout.bars[aParts[0]] = {aParts[1] == "shown", aParts[2], ParseRect(aParts[3])};
    }
    return layout;
}

using QM::Testing::RunXTool;

// The program with the test's data folder, its update check kept on this machine.
class CProgram : public QM::Testing::CProgramOnDisplay
{
public:
    explicit CProgram(const std::wstring& sData)
        : CProgramOnDisplay((QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(sData + L"/registry.db")),
                             Win::FromUtf8(QM_PROGRAM_PATH)),
                            sData)
    {
    }
    void Wait(int nMs) { WaitForEnd(nMs); }
    void Kill(int nSignal) { EXPECT_TRUE(CProgramOnDisplay::Kill(nSignal)) << Errors(); }
};

} // namespace

TEST(LayoutProgram, TheLayoutTheUserLeftSurvivesAKill)
{
    ASSERT_TRUE(g_bDisplay) << "Xvfb and openbox did not start (tools/common.sh installs them)";
    QM::Testing::CTempFolder data("qm_layout_program");
    SLayout before;
    std::string sClosed;
    {
        CProgram first(data.W());
        const std::string sState = first.WaitUntilReady();
        before = ParseLayout(sState);
        // A bar in front of its dock at the bottom of the frame (the tabs behind it have no
        // place on the screen).
        for (const auto& [sName, bar] : before.bars)
            if (sClosed.empty() && bar.bShown && bar.sSide == "bottom" && bar.rect.l >= before.frame.l &&
                bar.rect.t > before.frame.t && bar.rect.r <= before.frame.r)
                sClosed = sName;
        ASSERT_FALSE(sClosed.empty()) << sState << first.Errors();
        // The bars settle where the frame's first layouts put them.
        first.Wait(500);

        // The close button sits at the right end of the bar's caption, just above the bar.
        const SRect bar = before.bars[sClosed].rect;
        const std::wstring sX = std::to_wstring(bar.r - 10), sY = std::to_wstring(bar.t - 12);
        EXPECT_EQ(RunXTool({L"xdotool", L"mousemove", L"--sync", sX, sY, L"click", L"1"}), 0);
        const std::wstring sWindow = first.Window();
        ASSERT_FALSE(sWindow.empty()) << first.Errors();
        EXPECT_EQ(RunXTool({L"xdotool", L"windowsize", L"--sync", sWindow, L"900", L"600"}), 0);
        EXPECT_EQ(RunXTool({L"xdotool", L"windowmove", L"--sync", sWindow, L"40", L"50"}), 0);
        // Well past the write's delay, then a kill that leaves the program no last word.
        first.Wait(2500);
        first.Kill(SIGKILL);
        EXPECT_EQ(first.ExitCode(), 128 + SIGKILL);
    }

    CProgram second(data.W());
    SLayout after = ParseLayout(second.WaitUntilReady());
    ASSERT_TRUE(after.bars.count(sClosed)) << second.Errors();
    EXPECT_FALSE(after.bars[sClosed].bShown) << sClosed << ": the bar closed before the kill is closed again";
    for (const auto& [sName, bar] : before.bars)
    {
        if (sName != sClosed && after.bars.count(sName))
        {
            EXPECT_EQ(after.bars[sName].bShown, bar.bShown) << sName;
        }
    }
    // The window manager's frame around it may differ by its border, no more.
    EXPECT_NEAR(after.frame.l, 40, 12);
    EXPECT_NEAR(after.frame.t, 50, 40);
    const int nWidth = after.frame.r - after.frame.l, nHeight = after.frame.b - after.frame.t;
    EXPECT_NEAR(nWidth, 900, 12);
    EXPECT_NEAR(nHeight, 600, 40);
    EXPECT_NE(before.frame.r - before.frame.l, nWidth) << "the default size came back";
    second.Kill(SIGTERM);
    EXPECT_EQ(second.ExitCode(), 0) << second.Errors();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QM::Testing::CXDisplay display;
    if (!GTEST_FLAG_GET(list_tests))
        g_bDisplay = display.Start();
    return RUN_ALL_TESTS();
}
