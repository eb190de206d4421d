// The real program started twice: the files open when the first run ends are open again in
// the second, in the encoding they had, with the document that was active active again.
#include "Lib/testing/TempUserData.h"
#include "Platform/tests/ChildSignal.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"
#include "Win/Registry.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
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

// The caret recorded for a file of the last run (column:line from 0, as a run stores it) comes
// back at the next start with the program's own plug-ins loaded, wherever it stood in the file,
// clamped to the file's text.
TEST(SessionProgramTest, ARestartPutsEachFileCaretWhereTheLastRunRecordedIt)
{
    QM::Testing::CTempFolder data("qm_session_caret");
    const std::wstring sFile = data.W() + L"/Catalogue.php";
    // 301 lines: a blank line after each group of three, the last line empty.
    std::string sText = "<?php\n\nnamespace Shop;\n";
    for (int i = 0; std::count(sText.begin(), sText.end(), '\n') < 300; ++i)
        sText += (i % 4 == 3) ? std::string("\n") : "\t$price" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    Win::WriteFileAtomic(sFile, sText);
    RunUntilReady(data.W(), {sFile});

    struct SCase
    {
        const char* szStored;
        const char* szCaret;
    };
    const SCase aCases[] = {
        {"2:5", "2,5"},       // the first screen
        {"1:65", "1,65"},     // below it
        {"0:98", "0,98"},     // a blank line far down
        {"17:200", "17,200"}, // a line's end far down
        {"0:300", "0,300"},   // the empty last line
        {"3:900", "0,300"},   // past the end
        {"40:201", "17,201"}, // past a line's end
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szStored);
        {
            // What the last run stored for the file, its caret as the case has it.
            Win::CRegistry registry(data.W() + L"/registry.db");
            Win::CRegKey key;
            ASSERT_TRUE(key.Open(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\WFiles\\File0"));
            ASSERT_EQ(key.QueryString(L"FileName"), sFile);
            ASSERT_TRUE(key.SetString(L"CursorPos", Win::FromUtf8(c.szStored)));
        }
        const std::string sState = RunUntilReady(data.W(), {});
        const std::size_t nAt = sState.find("document: " + Win::ToUtf8(sFile) + " | ");
        ASSERT_NE(nAt, std::string::npos) << sState;
        const std::string sLine = sState.substr(nAt, sState.find('\n', nAt) - nAt);
        EXPECT_TRUE(sLine.ends_with(std::string(" | caret ") + c.szCaret)) << sLine;
    }
}
