// The real program on an X display with a window manager (Xvfb and openbox, started by this
// program): a project opens, one of its PHP files is handed over by a second start as a user's
// file manager would, and Alt+Right, pressed through the X server as a keyboard gives it, shows
// the preview. The first preview puts the page engine's first texture-drawn widget into the main
// window, which has its native window made again: inside the key's own handling the window
// system went on delivering the key to the native window it had, and the program died.
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Platform/tests/gui/XDisplay.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace
{

bool g_bDisplay = false;

int RunTool(const std::vector<std::wstring>& aArgs)
{
    Win::SProcessOptions options;
    options.aArgs = aArgs;
    options.bPipeStdout = true;
    Win::CProcess tool;
    tool.Start(options);
    std::string sOut, sErr;
    while (tool.IsRunning())
        tool.ReadOutput(&sOut, &sErr, 50);
    tool.Wait(10000);
    return tool.GetExitCode();
}

// One start of the program with the test's own data folders; the arguments go to it.
class CProgram
{
public:
    CProgram(const std::wstring& sData, const std::vector<std::wstring>& aArgs) : m_sReady(sData + L"/ready")
    {
        Win::SProcessOptions options;
        options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
        options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
        options.aEnvironment = {{L"QT_QPA_PLATFORM", L"xcb"},
                                {L"QM_USER_DATA", sData},
                                {L"QM_REGISTRY_FILE", sData + L"/registry.db"},
                                {L"XDG_DATA_HOME", sData + L"/xdg-data"},
                                {L"XDG_CONFIG_HOME", sData + L"/xdg-config"},
                                {L"QM_TEST_READY_FILE", m_sReady}};
        options.bPipeStdout = true;
        options.bPipeStderr = true;
        m_program.Start(options);
    }
    ~CProgram()
    {
        if (m_program.IsRunning())
        {
            ::kill(m_program.GetPid(), SIGKILL);
            m_program.Wait(60000);
        }
    }
    bool WaitUntilReady()
    {
        const auto start = Win::GetTickCount64();
        while (!Win::FileExists(m_sReady) && Win::GetTickCount64() - start < 60000 && m_program.IsRunning())
            m_program.ReadOutput(&m_sOut, &m_sErr, 50);
        return Win::FileExists(m_sReady);
    }
    // Runs until the program ends or the time is out; true when it ended.
    bool WaitForEnd(int nMs)
    {
        const auto start = Win::GetTickCount64();
        while (m_program.IsRunning() && Win::GetTickCount64() - start < std::uint64_t(nMs))
            m_program.ReadOutput(&m_sOut, &m_sErr, 50);
        m_program.ReadOutput(&m_sOut, &m_sErr, 0);
        return !m_program.IsRunning();
    }
    bool IsRunning() { return m_program.IsRunning(); }
    void Terminate() { ::kill(m_program.GetPid(), SIGTERM); }
    int ExitCode() const { return m_program.GetExitCode(); }
    const std::string& Errors() const { return m_sErr; }

private:
    std::wstring m_sReady;
    Win::CProcess m_program;
    std::string m_sOut, m_sErr;
};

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

    CProgram program(data.W(), {Win::FromUtf8(site.Path() + "/site.qmpprj")});
    ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
    // The project's scan and first parses settle.
    program.WaitForEnd(3000);
    {
        // A second start hands the file over to the running program and ends.
        CProgram second(data.W(), {Win::FromUtf8(site.Path() + "/index.php")});
        EXPECT_TRUE(second.WaitForEnd(30000));
    }
    program.WaitForEnd(2000);
    ASSERT_TRUE(program.IsRunning()) << program.Errors();
    EXPECT_EQ(RunTool({L"xdotool", L"key", L"alt+Right"}), 0);
    EXPECT_FALSE(program.WaitForEnd(4000)) << "the program ended on Alt+Right: " << program.ExitCode() << "\n"
                                           << program.Errors();
    program.Terminate();
    ASSERT_TRUE(program.WaitForEnd(60000));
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
