// The real program started twice: the files open when the first run ends are open again in
// the second, in the encoding they had, with the document that was active active again.
#include "Lib/testing/TempUserData.h"
#include "Platform/tests/ChildSignal.h"
#include "Lib/testing/TempFolder.h"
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

Win::SProcessOptions ProgramOptions(const std::wstring& sData, const std::vector<std::wstring>& aArgs)
{
    QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(sData + L"/registry.db"));
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
    options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
    options.aEnvironment = {{L"QT_QPA_PLATFORM", L"offscreen"},
                            {L"QM_USER_DATA", sData},
                            {L"QM_REGISTRY_FILE", sData + L"/registry.db"},
                            {L"QM_TEST_READY_FILE", sData + L"/ready"}};
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    return options;
}

// Starts the program with its data in the folder; the window's state once it is ready.
std::string StartUntilReady(Win::CProcess& program, const std::wstring& sData, const std::vector<std::wstring>& aArgs,
                            std::string& sErr)
{
    const std::wstring sReady = sData + L"/ready";
    if (Win::FileExists(sReady))
        Win::RemoveFile(sReady);
    program.Start(ProgramOptions(sData, aArgs));
    std::string sOut;
    const auto start = Win::GetTickCount64();
    while (!Win::FileExists(sReady) && Win::GetTickCount64() - start < 60000 && program.IsRunning())
        program.ReadOutput(&sOut, &sErr, 50);
    return Win::FileExists(sReady) ? Win::ReadWholeFile(sReady) : std::string();
}

// One run of the program with its data in the folder, ended by SIGTERM once it is ready.
std::string RunUntilReady(const std::wstring& sData, const std::vector<std::wstring>& aArgs)
{
    Win::CProcess program;
    std::string sOut, sErr;
    const std::string sState = StartUntilReady(program, sData, aArgs, sErr);
    Win::Testing::SignalWhileRunning(program, SIGTERM);
    EXPECT_TRUE(program.Wait(60000)) << sErr;
    program.ReadOutput(&sOut, &sErr, 50);
    EXPECT_EQ(program.GetExitCode(), 0) << sErr;
    EXPECT_FALSE(sState.empty()) << sErr;
    return sState;
}

} // namespace

TEST(SessionProgramTest, ARestartReopensTheFilesOfTheLastRunInTheirEncodings)
{
    QM::Testing::CTempFolder data("qm_session");
    const std::wstring sRu = data.W() + L"/ru.php", sPlain = data.W() + L"/plain.php";
    Win::WriteFileAtomic(sRu, "<?php // \xcf\xf0\xe8\n");
    Win::WriteFileAtomic(sPlain, "<?php echo 1;\n");

    // First run: the files come on the command line, one code page for both.
    const std::string sFirst = RunUntilReady(data.W(), {L"-cp1251", sPlain, sRu});
    EXPECT_NE(sFirst.find("document: " + Win::ToUtf8(sRu) + " | code page 1251"), std::string::npos) << sFirst;

    // Second run, nothing on the command line: the same files, the same encodings, the same
    // active document.
    const std::string sSecond = RunUntilReady(data.W(), {});
    EXPECT_NE(sSecond.find("document: " + Win::ToUtf8(sRu) + " | code page 1251 | caret 0,0"), std::string::npos)
        << sSecond;
    EXPECT_NE(sSecond.find("document: " + Win::ToUtf8(sPlain) + " | code page 1251"), std::string::npos)
        << sSecond;
    EXPECT_NE(sSecond.find("main window: " + Win::ToUtf8(sRu) + " - Quillmere"), std::string::npos) << sSecond;

    // A run with a file of its own leaves the stored session for a later start.
    const std::wstring sOther = data.W() + L"/other.php";
    Win::WriteFileAtomic(sOther, "<?php\n");
    const std::string sThird = RunUntilReady(data.W(), {sOther});
    EXPECT_EQ(sThird.find("document: " + Win::ToUtf8(sRu)), std::string::npos) << sThird;
}

TEST(SessionProgramTest, AStartThatHandsItsFileToTheRunningProgramLeavesTheStoredSessionAlone)
{
    QM::Testing::CTempFolder data("qm_session_handover");
    const std::wstring sKept = data.W() + L"/kept.php", sMine = data.W() + L"/mine.php",
                       sHanded = data.W() + L"/handed.php";
    for (const std::wstring& sPath : {sKept, sMine, sHanded})
        Win::WriteFileAtomic(sPath, "<?php echo 1;\n");
    // A run ends with kept.php open: that is the stored session.
    RunUntilReady(data.W(), {sKept});

    // A run with a file of its own leaves the stored session for a later start; a later start
    // hands it another file and ends at once.
    Win::CProcess running;
    std::string sErr;
    ASSERT_FALSE(StartUntilReady(running, data.W(), {sMine}, sErr).empty()) << sErr;
    {
        Win::CProcess second;
        second.Start(ProgramOptions(data.W(), {sHanded}));
        std::string sOut, sSecondErr;
        const auto start = Win::GetTickCount64();
        while (second.IsRunning() && Win::GetTickCount64() - start < 60000)
            second.ReadOutput(&sOut, &sSecondErr, 50);
        ASSERT_TRUE(second.Wait(1000)) << sSecondErr;
        EXPECT_EQ(second.GetExitCode(), 0) << sSecondErr;
    }
    // The running program ends without storing a session of its own (as when it is killed
    // while it closes): what the start that handed over left is what the next start finds.
    Win::Testing::SignalWhileRunning(running, SIGKILL);
    EXPECT_TRUE(running.Wait(60000));

    const std::string sNext = RunUntilReady(data.W(), {});
    EXPECT_NE(sNext.find("document: " + Win::ToUtf8(sKept)), std::string::npos) << sNext;
}
