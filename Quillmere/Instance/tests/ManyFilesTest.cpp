// Many files handed to the running program by a real later start: every one is opened, though
// they come to the receiver in several slices. (How the time grows with the count is measured
// by bench/handover.sh.)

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
#include <unordered_set>
#include <vector>

namespace
{

// The program in the folder, with the data folder (and so the meeting point) given.
Win::SProcessOptions ProgramIn(const std::wstring& sData, const std::vector<std::wstring>& aArgs,
                               const std::wstring& sFolder)
{
    QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(sData + L"/registry.db"));
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
    options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
    options.sWorkingFolder = sFolder;
    options.aEnvironment = {{L"QT_QPA_PLATFORM", L"offscreen"},
                            {L"QM_USER_DATA", sData},
                            {L"QM_REGISTRY_FILE", sData + L"/registry.db"}};
    return options;
}

// How many of the paths the state file names as open documents.
std::size_t CountOpen(const std::string& sState, const std::vector<std::wstring>& aPaths)
{
    std::unordered_set<std::string> open;
    const std::string sTag = "document: ";
    for (std::size_t nAt = sState.find(sTag); nAt != std::string::npos; nAt = sState.find(sTag, nAt))
    {
        nAt += sTag.size();
        open.insert(sState.substr(nAt, sState.find(" |", nAt) - nAt));
    }
    std::size_t nOpen = 0;
    for (const std::wstring& sPath : aPaths)
        nOpen += open.count(Win::ToUtf8(sPath));
    return nOpen;
}

} // namespace

TEST(ManyFilesHandOverTest, EveryFileFromALaterStartIsOpened)
{
    QM::Testing::CTempFolder data("qm_many_data");
    QM::Testing::CTempFolder files("qm_many_files");
    constexpr int kCount = 1200; // a few slices
    std::vector<std::wstring> aNames;
    std::vector<std::wstring> aPaths;
    for (int i = 0; i < kCount; ++i)
    {
        aNames.push_back(L"f" + std::to_wstring(i) + L".php");
        aPaths.push_back(files.W() + L"/" + aNames.back());
        Win::WriteFileAtomic(aPaths.back(), "<?php echo " + std::to_string(i) + ";\n");
    }

    // The running program; its state file comes when its loop runs, and again each time the
    // handed-over files are all open.
    const std::wstring sState = data.W() + L"/state";
    Win::SProcessOptions running = ProgramIn(data.W(), {}, files.W());
    running.aEnvironment.emplace_back(L"QM_TEST_READY_FILE", sState);
    running.bPipeStderr = true;
    Win::CProcess first;
    first.Start(running);
    std::string sErr;
    auto nStart = Win::GetTickCount64();
    while (!Win::FileExists(sState) && first.IsRunning() && Win::GetTickCount64() - nStart < 60000)
        first.ReadOutput(nullptr, &sErr, 50);
    ASSERT_TRUE(Win::FileExists(sState)) << sErr;
    Win::RemoveFile(sState);

    // The later start, with relative names: it ends once the running program has taken them.
    const Win::SProcessResult later = Win::RunProcess(ProgramIn(data.W(), aNames, files.W()), {}, 120000);
    EXPECT_EQ(later.nExitCode, 0) << later.sErr;

    std::string sOpen;
    nStart = Win::GetTickCount64();
    while (first.IsRunning() && Win::GetTickCount64() - nStart < 240000)
    {
        first.ReadOutput(nullptr, &sErr, 200);
        if (!Win::FileExists(sState))
            continue;
        sOpen = Win::ReadWholeFile(sState);
        if (CountOpen(sOpen, aPaths) == aPaths.size())
            break;
    }
    EXPECT_EQ(CountOpen(sOpen, aPaths), aPaths.size());
    for (const std::wstring& sPath : {aPaths.front(), aPaths[kCount / 2], aPaths.back()})
        EXPECT_NE(sOpen.find("document: " + Win::ToUtf8(sPath) + " |"), std::string::npos) << Win::ToUtf8(sPath);

    Win::Testing::SignalWhileRunning(first, SIGTERM);
    EXPECT_TRUE(first.Wait(120000));
    first.ReadOutput(nullptr, &sErr, 50);
    EXPECT_EQ(first.GetExitCode(), 0) << sErr;
    std::string sLog;
    if (Win::FileExists(data.W() + L"/quillmere.log"))
        sLog = Win::ReadWholeFile(data.W() + L"/quillmere.log");
    EXPECT_EQ(sLog.find("did not take the command line in time"), std::string::npos) << sLog;
}
