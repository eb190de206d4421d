// The real program started twice: the files open when the first run ends are open again in
// the second, in the encoding they had, with the document that was active active again.
#include "Lib/testing/TempUserData.h"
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

// One run of the program with its data in the folder, ended by SIGTERM once it is ready.
std::string RunUntilReady(const std::wstring& sData, const std::vector<std::wstring>& aArgs)
{
    const std::wstring sReady = sData + L"/ready";
    if (Win::FileExists(sReady))
        Win::RemoveFile(sReady);
    QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(sData + L"/registry.db"));
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
    options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
    options.aEnvironment = {{L"QT_QPA_PLATFORM", L"offscreen"},
                            {L"QM_USER_DATA", sData},
                            {L"QM_REGISTRY_FILE", sData + L"/registry.db"},
                            {L"QM_TEST_READY_FILE", sReady}};
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    Win::CProcess program;
    program.Start(options);
    std::string sOut, sErr;
    const auto start = Win::GetTickCount64();
    while (!Win::FileExists(sReady) && Win::GetTickCount64() - start < 60000 && program.IsRunning())
        program.ReadOutput(&sOut, &sErr, 50);
    const std::string sState = Win::FileExists(sReady) ? Win::ReadWholeFile(sReady) : std::string();
    ::kill(program.GetPid(), SIGTERM);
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
