#pragma once
// The real program started by a test on the display CXDisplay gave it, with the test's own data
// folders, and the X tools that drive it (xdotool). The program tells it is up by writing its
// ready report (QM_TEST_READY_FILE) once the main window is shown and painted.
#include "Platform/tests/ChildSignal.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"
#include "Win/Sync.h"

#include <signal.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace QM::Testing
{

// Runs an X tool to its end; its exit code, its output through pOut.
inline int RunXTool(const std::vector<std::wstring>& aArgs, std::string* pOut = nullptr)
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
    tool.ReadOutput(&sOut, &sErr, 0);
    if (pOut)
        *pOut = sOut;
    return tool.GetExitCode();
}

class CProgramOnDisplay
{
public:
    // sData: the data folder; aArgs go to the program.
    CProgramOnDisplay(const std::wstring& sProgram, const std::wstring& sData, const std::vector<std::wstring>& aArgs = {})
        : m_sReady(sData + L"/ready")
    {
        if (Win::FileExists(m_sReady))
            Win::RemoveFile(m_sReady);
        Win::SProcessOptions options;
        options.aArgs = {sProgram};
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
    ~CProgramOnDisplay()
    {
        if (m_program.IsRunning())
        {
            Win::Testing::SignalWhileRunning(m_program, SIGKILL);
            m_program.Wait(60000);
        }
    }
    CProgramOnDisplay(const CProgramOnDisplay&) = delete;
    CProgramOnDisplay& operator=(const CProgramOnDisplay&) = delete;

    // The ready report, once the main window is up and painted; empty when it never came.
    std::string WaitUntilReady()
    {
        const auto start = Win::GetTickCount64();
        while (!Win::FileExists(m_sReady) && Win::GetTickCount64() - start < 60000 && m_program.IsRunning())
            m_program.ReadOutput(&m_sOut, &m_sErr, 50);
        return Win::FileExists(m_sReady) ? Win::ReadWholeFile(m_sReady) : std::string();
    }
    // Runs until the program ends or nMs are over; true when it ended.
    bool WaitForEnd(int nMs)
    {
        const auto start = Win::GetTickCount64();
        while (m_program.IsRunning() && Win::GetTickCount64() - start < std::uint64_t(nMs))
            m_program.ReadOutput(&m_sOut, &m_sErr, 50);
        m_program.ReadOutput(&m_sOut, &m_sErr, 0);
        return !m_program.IsRunning();
    }
    // Sends the signal and waits for the end; false when it did not come within a minute.
    bool Kill(int nSignal)
    {
        Win::Testing::SignalWhileRunning(m_program, nSignal);
        return WaitForEnd(60000);
    }
    bool IsRunning() { return m_program.IsRunning(); }
    // The X window of the main frame, found by its title and process.
    std::wstring Window()
    {
        std::string sOut;
        RunXTool({L"xdotool", L"search", L"--sync", L"--pid", std::to_wstring(m_program.GetPid()), L"--name",
                  L"Quillmere"},
                 &sOut);
        std::istringstream in(sOut);
        std::string sLast;
        for (std::string sLine; std::getline(in, sLine);)
            if (!sLine.empty())
                sLast = sLine;
        return Win::FromUtf8(sLast);
    }
    const std::string& Errors() const { return m_sErr; }
    int ExitCode() const { return m_program.GetExitCode(); }

private:
    std::wstring m_sReady;
    Win::CProcess m_program;
    std::string m_sOut, m_sErr;
};

} // namespace QM::Testing
