// The command line and the hand-over between two starts of the program.

#include "Quillmere/App/QuillmereApp.h"
#include "Platform/tests/ChildSignal.h"
#include "Quillmere/Instance/MultipleInstanceResolver.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Responder.h"
#include "Win/LocalSocket.h"
#include "Win/Process.h"
#include "Win/Registry.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

using QM::Instance::kNoCodePage;
using QM::Instance::SHandOver;
using VS = std::vector<std::wstring>;

namespace
{

// Logs, settings and the runtime folder of this run are throw-away ones.
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

// This run's data folder: the running side and the later starts share it, as two starts of
// the program by one user do (its runtime folder goes with it).
std::wstring DataFolder()
{
    return Win::FromUtf8(std::getenv("QM_USER_DATA"));
}

// A folder for one test, removed afterwards.
using STempFolder = QM::Testing::CTempFolder;

// This process as the running IDE: it holds the meeting point and records what it receives
// from its message loop.
struct SRunningIde
{
    CMultipleInstanceResolver resolver{nullptr};
    std::vector<SHandOver> aHandOvers;
    SRunningIde()
    {
        resolver.SetCommandLine({});
        EXPECT_TRUE(resolver.Resolve());
        EXPECT_TRUE(resolver.IsFirstInstance());
        resolver.SetHandOverReceiver([this](const SHandOver& handOver) { aHandOvers.push_back(handOver); });
        resolver.StartReceiving();
    }
    // Every file received so far, in order, and the code pages they came with.
    VS Files() const
    {
        VS aFiles;
        for (const SHandOver& h : aHandOvers)
            aFiles.insert(aFiles.end(), h.aFiles.begin(), h.aFiles.end());
        return aFiles;
    }
};

// What the later starts wrote to the log of this run's data folder.
std::string LogText()
{
    try
    {
        return Win::ReadWholeFile(DataFolder() + L"/quillmere.log");
    }
    catch (const std::exception&)
    {
        return {};
    }
}

constexpr const char* kNotInTime = "did not take the command line in time";

// The program with the arguments, started in the folder with its own data folder and this
// run's runtime folder.
Win::SProcessOptions Program(const VS& aArguments, const std::wstring& sFolder)
{
    QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(DataFolder() + L"/registry.db"));
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
    options.aArgs.insert(options.aArgs.end(), aArguments.begin(), aArguments.end());
    options.sWorkingFolder = sFolder;
    options.aEnvironment = {{L"QT_QPA_PLATFORM", L"offscreen"},
                            {L"QM_USER_DATA", DataFolder()},
                            {L"QM_REGISTRY_FILE", DataFolder() + L"/registry.db"}};
    return options;
}

// Starts the program and waits until its message loop runs with its main window shown.
void StartRunningProgram(Win::CProcess& program, Win::SProcessOptions options, const STempFolder& work)
{
    const std::wstring sReady = work.W() + L"/ready";
    options.aEnvironment.emplace_back(L"QM_TEST_READY_FILE", sReady);
    options.bPipeStderr = true;
    program.Start(options);
    std::string sErr;
    const auto nStart = Win::GetTickCount64();
    while (!Win::FileExists(sReady) && program.IsRunning() && Win::GetTickCount64() - nStart < 60000)
        program.ReadOutput(nullptr, &sErr, 50);
    ASSERT_TRUE(Win::FileExists(sReady))
        << (program.IsRunning() ? std::string("still starting")
                                : "ended with " + std::to_string(program.Wait(0) ? program.GetExitCode() : -1))
        << "\n"
        << sErr;
}

// Runs the program with the arguments in the folder, against this run's runtime folder, and
// serves the running side meanwhile. Returns the program's exit code.
int RunSecondStart(const VS& aArguments, const std::wstring& sFolder)
{
    Win::CProcess program;
    program.Start(Program(aArguments, sFolder));
    // The hand-over is answered from this process's message loop.
    const auto nStart = Win::GetTickCount64();
    while (program.IsRunning() && Win::GetTickCount64() - nStart < 60000)
        Win::CApp::PumpMessages(20);
    if (!program.Wait(1000))
        return -1;
    return program.GetExitCode();
}

// A running side that is only the meeting point (the second resolver in this process runs on
// this thread, since it touches the preferences): it records what it receives on another thread.
struct SBareRunning
{
    Win::CLocalServer server{CMultipleInstanceResolver::kInstanceName};
    std::vector<SHandOver> aHandOvers;
    SBareRunning()
    {
        EXPECT_TRUE(server.Claim());
        server.SetHandler(
            [this](const std::string& sMessage)
            {
                aHandOvers.push_back(QM::Instance::DecodeHandOver(sMessage).value());
                return QM::Instance::kHandOverTaken;
            });
    }
    // Resolve() of the second start while a hand-over is served.
    bool ResolveHandingOver(CMultipleInstanceResolver& second)
    {
        auto served = std::async(std::launch::async, [this] { return server.ServePending(20000); });
        const bool bResult = second.Resolve();
        EXPECT_EQ(served.get(), 1);
        return bResult;
    }
};

} // namespace

TEST(CommandLineTest, CodePageOptionsAndFiles)
{
    struct SCase
    {
        VS aArgs;
        int nCodePage;
        VS aFiles;
        bool bProject = false;
    };
    const SCase aCases[] = {
        {{L"-cp1251", L"a.php"}, 1251, {L"/w/a.php"}},
        {{L"/CPutf8", L"a.php"}, -3, {L"/w/a.php"}},
        {{L"-cputf16be", L"a.php"}, -1, {L"/w/a.php"}},
        {{L"-cputf16", L"a.php"}, -2, {L"/w/a.php"}},
        {{L"-Cputf16le", L"a.php"}, -2, {L"/w/a.php"}},
        {{L"-cpUTF-8", L"a.php"}, kNoCodePage, {L"/w/a.php"}},
        // Too short to be a code-page option; any other option resets an earlier one.
        {{L"-cp", L"a.php"}, kNoCodePage, {L"/w/a.php"}},
        {{L"-cp1251", L"-x", L"a.php"}, kNoCodePage, {L"/w/a.php"}},
        {{L"a.php", L"-cp866"}, 866, {L"/w/a.php"}},
        {{L"-cp99999999999", L"a.php"}, kNoCodePage, {L"/w/a.php"}},
        // Without a file the option is ignored.
        {{L"-cp1251"}, kNoCodePage, {}},
        {{}, kNoCodePage, {}},
        // "/" starts an absolute path unless it is the code-page option itself.
        {{L"/cp1251/x.php"}, kNoCodePage, {L"/cp1251/x.php"}},
        {{L"/x/a.php", L"sub/a.php", L"../b.php", L"https://h/c.php"},
         kNoCodePage,
         {L"/x/a.php", L"/w/sub/a.php", L"/w/../b.php", L"https://h/c.php"}},
        // Projects: the name must end with the extension, letter case counts.
        {{L"p.qmpprj"}, kNoCodePage, {L"/w/p.qmpprj"}, true},
        {{L"a.qmpprj.bak", L"A.QMPPRJ"}, kNoCodePage, {L"/w/a.qmpprj.bak", L"/w/A.QMPPRJ"}, false},
        // Only "scheme://" makes an address; anything else relative is a path in the folder.
        {{L"ab:notes.php", L"file:///x.php", L"mailto:a@b"},
         kNoCodePage,
         {L"/w/ab:notes.php", L"file:///x.php", L"/w/mailto:a@b"}},
    };
    for (const SCase& c : aCases)
    {
        std::string sName;
        for (const auto& s : c.aArgs)
            sName += Win::ToUtf8(s) + " ";
        const QM::Instance::SCommandLine line = QM::Instance::ParseCommandLine(c.aArgs, L"/w");
        EXPECT_EQ(line.nCodePage, c.nCodePage) << sName;
        EXPECT_EQ(line.aFiles, c.aFiles) << sName;
        EXPECT_EQ(line.bProject, c.bProject) << sName;
    }
}

TEST(HandOverTest, RoundTripAndMalformedMessages)
{
    const SHandOver handOver{
        -2,
        {L"/a b/\u00e9.php", L"/x/\U0001F600", std::wstring(L"/bad") + wchar_t(0xDC80), L"https://h/c.php"}};
    EXPECT_EQ(QM::Instance::DecodeHandOver(QM::Instance::EncodeHandOver(handOver)), handOver);
    const SHandOver empty{kNoCodePage, {}};
    EXPECT_EQ(QM::Instance::DecodeHandOver(QM::Instance::EncodeHandOver(empty)), empty);

    const std::string sGood = QM::Instance::EncodeHandOver(SHandOver{1251, {L"/a"}});
    std::string sBadTag = sGood;
    sBadTag[0] = 'X';
    std::string sHugeCount = QM::Instance::EncodeHandOver(empty);
    sHugeCount[8] = char(0xFF);
    sHugeCount[9] = char(0xFF);
    const std::string aBad[] = {
        "",
        sBadTag,
        sGood.substr(0, sGood.size() - 1), // cut short
        sGood + "x",                       // bytes left over
        sHugeCount,
        QM::Instance::EncodeHandOver(SHandOver{0, {L"relative/a.php"}}),
        QM::Instance::EncodeHandOver(SHandOver{0, {L"ab:notes.php"}}), // relative, not an address
        QM::Instance::EncodeHandOver(SHandOver{0, {L""}}),
        QM::Instance::EncodeHandOver(SHandOver{0, {std::wstring(L"/a\0b", 4)}}),
        QM::Instance::EncodeHandOver(
            SHandOver{0, {L"/" + std::wstring(QM::Instance::kMaxHandOverPathBytes, L'x')}}),
    };
    for (const std::string& s : aBad)
        EXPECT_EQ(QM::Instance::DecodeHandOver(s), std::nullopt) << s.size();
}

// The sender keeps the receiver's bounds: every file that can go goes, in order, in as many
// hand-overs as it takes, each one that the receiver takes; what cannot go is named.
TEST(HandOverTest, ALongCommandLineIsSplitWithinTheBounds)
{
    const std::wstring sLong = L"/" + std::wstring(QM::Instance::kMaxHandOverPathBytes, L'x');
    const std::wstring sLongest = L"/" + std::wstring(QM::Instance::kMaxHandOverPathBytes - 1, L'y');
    struct SCase
    {
        const char* pszName;
        VS aFiles;
        VS aLeftOut;
        std::size_t nParts;
    };
    VS aMany;
    for (int i = 0; i < 5000; ++i)
        aMany.push_back(L"/w/f" + std::to_wstring(i) + L".php");
    VS aBig(200, sLongest); // 200 paths of 16 KiB: more bytes than one message holds
    VS aMixed = {L"/a", sLong, L"https://h/x.php", L"ab:notes.php", L"", L"/b"};
    const SCase aCases[] = {
        {"none", {}, {}, 1},
        {"5,000 files", aMany, {}, 2},
        {"exactly the count", VS(aMany.begin(), aMany.begin() + 4096), {}, 1},
        {"many bytes", aBig, {}, 4},
        {"left out", aMixed, {sLong, L"ab:notes.php", L""}, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        VS aLeftOut;
        const auto aParts = QM::Instance::SplitHandOver(SHandOver{1251, c.aFiles}, aLeftOut);
        EXPECT_EQ(aLeftOut, c.aLeftOut);
        EXPECT_EQ(aParts.size(), c.nParts);
        VS aSent;
        for (const SHandOver& part : aParts)
        {
            const std::string sMessage = QM::Instance::EncodeHandOver(part);
            EXPECT_LE(sMessage.size(), QM::Instance::kMaxHandOverMessageBytes);
            EXPECT_EQ(QM::Instance::DecodeHandOver(sMessage), part);
            aSent.insert(aSent.end(), part.aFiles.begin(), part.aFiles.end());
        }
        VS aExpected;
        for (const std::wstring& sFile : c.aFiles)
            if (std::find(c.aLeftOut.begin(), c.aLeftOut.end(), sFile) == c.aLeftOut.end())
                aExpected.push_back(sFile);
        EXPECT_EQ(aSent, aExpected);
    }
}

TEST(InstanceTest, OpeningSkipsFilesThatFailAndSaysWhetherAnyOpened)
{
    VS aOpened;
    const auto open = [&](const std::wstring& sPath, int nCodePage)
    {
        if (sPath == L"/bad")
            throw QM::Base::CWorkError(std::wstring(L"cannot open"), __LINE__, __FILE__);
        aOpened.push_back(sPath + L"@" + std::to_wstring(nCodePage));
    };
    EXPECT_TRUE(CMultipleInstanceResolver::OpenFiles({L"/bad", L"/a", L"/bad", L"/b"}, 866, open));
    EXPECT_EQ(aOpened, (VS{L"/a@866", L"/b@866"}));
    EXPECT_FALSE(CMultipleInstanceResolver::OpenFiles({L"/bad"}, 866, open));
    EXPECT_FALSE(CMultipleInstanceResolver::OpenFiles({}, 866, open));
    EXPECT_FALSE(CMultipleInstanceResolver::OpenFiles({L"/a"}, 866, nullptr));
}

TEST(InstanceTest, ASecondStartHandsItsFilesToTheRunningOneAndEnds)
{
    SRunningIde received;

    STempFolder work;
    Win::CreateFolder(work.W() + L"/sub", false);
    // Relative paths name files in the second start's folder, not in the running one's.
    EXPECT_EQ(RunSecondStart({L"-cp1251", L"a.php", L"sub/b.php", L"/abs/c.php"}, work.W()), 0);
    ASSERT_EQ(received.aHandOvers.size(), 1u);
    EXPECT_EQ(received.aHandOvers[0].nCodePage, 1251);
    EXPECT_EQ(received.aHandOvers[0].aFiles,
              (VS{work.W() + L"/a.php", work.W() + L"/sub/b.php", L"/abs/c.php"}));

    // Without arguments the running one is only brought forward: an empty list arrives.
    EXPECT_EQ(RunSecondStart({}, work.W()), 0);
    ASSERT_EQ(received.aHandOvers.size(), 2u);
    EXPECT_EQ(received.aHandOvers[1], (SHandOver{kNoCodePage, {}}));
}

TEST(InstanceTest, AProjectGetsAnIdeOfItsOwnOnlyWhenMultipleInstancesAreAllowed)
{
    SBareRunning running;
    // A second start in this process: what it handed over.
    auto handOver = [&](CQuillmereApp& app, const VS& aArguments)
    {
        CMultipleInstanceResolver second(&app);
        second.SetCommandLine(aArguments, L"/w");
        EXPECT_FALSE(running.ResolveHandingOver(second));
        return running.aHandOvers.empty() ? VS{} : running.aHandOvers.back().aFiles;
    };
    {
        // Off by default: the project goes to the running IDE.
        CQuillmereApp app(0, nullptr);
        EXPECT_EQ(handOver(app, {L"p.qmpprj"}), VS{L"/w/p.qmpprj"});
        // The user allows several instances on the preferences page "IDE/General".
        QM::SDK::IASManager* pManager = app.GetASManager();
        QM::SDK::IPreferenceVariable* pAllow = pManager->GetVariable(L"qm_allowmultiinstance");
        ASSERT_NE(pAllow, nullptr);
        EXPECT_EQ(pAllow->GetInt(), 0);
        ASSERT_NE(pManager->GetPreferenceTab(L"IDE/General"), nullptr);
        pAllow->SetInt(1);
        pManager->SaveAll();
    }
    {
        // Allowed: a project starts an IDE of its own, which does not take the meeting point.
        CQuillmereApp app(0, nullptr);
        CMultipleInstanceResolver second(&app);
        second.SetCommandLine({L"-cp1251", L"a.php", L"p.qmpprj"}, L"/w");
        EXPECT_TRUE(second.Resolve());
        EXPECT_FALSE(second.IsFirstInstance());
        EXPECT_EQ(running.aHandOvers.size(), 1u);
    }
    {
        // Allowed, but an ordinary file still goes to the running IDE.
        CQuillmereApp app(0, nullptr);
        EXPECT_EQ(handOver(app, {L"a.php"}), VS{L"/w/a.php"});
        EXPECT_EQ(running.aHandOvers.size(), 2u);
    }
}

TEST(InstanceTest, ASocketLeftByACrashedInstanceIsReplaced)
{
    STempFolder work;
    const std::wstring sSocket = Win::GetUserRuntimeFolder() + L"/Quillmere_Mutex.socket";
    {
        // A running program, killed without a chance to clean up.
        Win::CProcess program;
        ASSERT_NO_FATAL_FAILURE(StartRunningProgram(program, Program({}, work.W()), work));
        program.Kill();
        ASSERT_TRUE(program.Wait(10000));
    }
    ASSERT_TRUE(Win::FileExists(sSocket)); // left behind

    // The next start becomes the running IDE in its place and takes later hand-overs.
    SRunningIde received;
    EXPECT_EQ(RunSecondStart({L"a.php"}, work.W()), 0);
    ASSERT_EQ(received.aHandOvers.size(), 1u);
    EXPECT_EQ(received.aHandOvers[0].aFiles, VS{work.W() + L"/a.php"});
}

TEST(InstanceTest, ALaterStartTakesThePlaceOfAnIdeThatRefusesWhileItCloses)
{
    // The running IDE is closing: it refuses what comes, and lets its claim go a moment later.
    Win::CLocalServer closing{CMultipleInstanceResolver::kInstanceName};
    ASSERT_TRUE(closing.Claim());
    int nRefused = 0;
    closing.SetHandler(
        [&nRefused](const std::string&)
        {
            ++nRefused;
            return QM::Instance::kHandOverRefused;
        });
    auto closed = std::async(std::launch::async,
                             [&closing]
                             {
                                 const auto nStart = Win::GetTickCount64();
                                 while (Win::GetTickCount64() - nStart < 400)
                                     closing.ServePending(20);
                                 closing.Release();
                             });
    const std::size_t nLogBefore = LogText().size();
    CMultipleInstanceResolver later(nullptr);
    later.SetCommandLine({});
    const auto nStart = Win::GetTickCount64();
    EXPECT_TRUE(later.Resolve());
    EXPECT_TRUE(later.IsFirstInstance());
    EXPECT_LT(Win::GetTickCount64() - nStart, CMultipleInstanceResolver::kHandOverTimeoutMs);
    closed.get();
    EXPECT_GE(nRefused, 1);
    EXPECT_EQ(LogText().find(kNotInTime, nLogBefore), std::string::npos);
}

TEST(InstanceTest, TheRunningProgramTakesTheFilesOfALaterStart)
{
    STempFolder work;
    Win::CProcess running;
    ASSERT_NO_FATAL_FAILURE(StartRunningProgram(running, Program({}, work.W()), work));
    Win::CreateFolder(work.W() + L"/sub", false);
    for (const wchar_t* pszFile : {L"/a.php", L"/sub/b.php", L"/c.php"})
        Win::WriteFileAtomic(work.W() + pszFile, "<?php");
    const Win::SProcessResult later =
        Win::RunProcess(Program({L"a.php", L"sub/b.php", L"c.php"}, work.W()), {}, 60000);
    EXPECT_EQ(later.nExitCode, 0) << later.sErr;
    // The answer comes once the running program has dealt with the files: each went, resolved
    // against the later start's folder, to the document manager, which opened it in a document
    // window and put it on the recent-files list; the list is in the settings once it ends.
    Win::Testing::SignalWhileRunning(running, SIGTERM);
    ASSERT_TRUE(running.Wait(30000));
    EXPECT_EQ(running.GetExitCode(), 0);
    std::string sErr;
    running.ReadOutput(nullptr, &sErr, 50);
    EXPECT_EQ(sErr.find("\"Documents not available yet\""), std::string::npos) << sErr;
    Win::CRegistry registry(DataFolder() + L"/registry.db");
    VS aRecent;
    for (int i = 0; i < 10; ++i)
    {
        Win::CRegKey key;
        if (!key.Open(registry, Win::HKEY_CURRENT_USER,
                      L"Software\\QmStudio\\Quillmere\\RFiles\\File" + std::to_wstring(i)))
            continue;
        if (auto sFile = key.QueryString(L"FileName"))
            aRecent.push_back(*sFile);
    }
    for (const wchar_t* pszFile : {L"/a.php", L"/sub/b.php", L"/c.php"})
        EXPECT_NE(std::find(aRecent.begin(), aRecent.end(), work.W() + pszFile), aRecent.end())
            << Win::ToUtf8(pszFile);
}

TEST(InstanceTest, OnlyAWellFormedHandOverReachesTheRunningIde)
{
    SRunningIde received;

    auto send = [](const std::string& sMessage)
    {
        auto reply = std::async(
            std::launch::async, [sMessage]
            { return Win::SendLocalRequest(CMultipleInstanceResolver::kInstanceName, sMessage, 10000); });
        while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            Win::CApp::PumpMessages(20);
        Win::CApp::PumpMessages(0); // the files are opened once the answer went
        return reply.get();
    };
    // Anything else is dropped unanswered, and the IDE goes on receiving.
    EXPECT_EQ(send("save all and exit"), std::nullopt);
    EXPECT_EQ(send(QM::Instance::EncodeHandOver(SHandOver{0, {L"relative.php"}})), std::nullopt);
    EXPECT_TRUE(received.aHandOvers.empty());
    EXPECT_EQ(send(QM::Instance::EncodeHandOver(SHandOver{-3, {L"/a.php"}})),
              std::optional<std::string>("1"));
    ASSERT_EQ(received.aHandOvers.size(), 1u);

    // While the running side cannot take files it says so.
    received.resolver.SetHandOverCheck([] { return false; });
    EXPECT_EQ(send(QM::Instance::EncodeHandOver(SHandOver{-3, {L"/a.php"}})),
              std::optional<std::string>("0"));
}

TEST(InstanceTest, EveryFileOfAVeryLongCommandLineReachesTheRunningIde)
{
    SRunningIde received;
    STempFolder work;
    VS aArguments = {L"-cp1251"};
    VS aExpected;
    for (int i = 0; i < 5000; ++i)
    {
        aArguments.push_back(L"f" + std::to_wstring(i) + L".php");
        aExpected.push_back(work.W() + L"/" + aArguments.back());
    }
    EXPECT_EQ(RunSecondStart(aArguments, work.W()), 0);
    EXPECT_EQ(received.Files(), aExpected);
    ASSERT_GE(received.aHandOvers.size(), 2u);
    for (const SHandOver& h : received.aHandOvers)
        EXPECT_EQ(h.nCodePage, 1251);
    EXPECT_EQ(LogText().find(kNotInTime), std::string::npos);
}

// Connections that send nothing, or only part of a request, hold up neither the running IDE's
// window nor a real later start.
TEST(InstanceTest, ALaterStartGetsThroughBehindIdleConnections)
{
    SRunningIde received;
    STempFolder work;
    const std::string sPath = Win::ToUtf8(Win::GetUserRuntimeFolder()) + "/Quillmere_Mutex.socket";
    std::vector<int> aIdle;
    for (int i = 0; i < 8; ++i)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(sPath.begin(), sPath.end(), address.sun_path);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (i % 2)
        {
            const char partial[] = {20, 0, 0, 0, 'Q', 'M'}; // a request that never comes whole
            ASSERT_EQ(::write(fd, partial, sizeof partial), ssize_t(sizeof partial));
        }
        aIdle.push_back(fd);
    }
    // The window keeps answering meanwhile.
    const auto nPumpStart = Win::GetTickCount64();
    Win::CApp::PumpMessages(50);
    EXPECT_LT(Win::GetTickCount64() - nPumpStart, 1000u);

    const auto nStart = Win::GetTickCount64();
    EXPECT_EQ(RunSecondStart({L"a.php"}, work.W()), 0);
    EXPECT_LT(Win::GetTickCount64() - nStart, CMultipleInstanceResolver::kHandOverTimeoutMs);
    EXPECT_EQ(received.Files(), VS{work.W() + L"/a.php"});
    EXPECT_EQ(LogText().find(kNotInTime), std::string::npos);
    for (const int fd : aIdle)
        ::close(fd);
}

// The running IDE answers a hand-over before it opens the files: a later start ends at once
// though opening its files shows a box that waits for a person, and so does the next one, whose
// files come through the box's own loop.
TEST(InstanceTest, LaterStartsNeverWaitOnABoxOfTheRunningIde)
{
    SRunningIde received;
    STempFolder work;
    Win::CScriptedResponder responder;
    std::vector<std::uint64_t> aArrived; // when each hand-over reached the receiver
    received.resolver.SetHandOverReceiver(
        [&](const SHandOver& handOver)
        {
            aArrived.push_back(Win::GetTickCount64());
            received.aHandOvers.push_back(handOver);
            Win::MessageBox(nullptr, L"Open " + handOver.aFiles.at(0) + L"?", L"Question", Win::MB_OK);
        });
    // Runs until the program ends; returns when that was.
    auto waitFor = [](Win::CProcess& program)
    {
        const auto nStart = Win::GetTickCount64();
        while (program.IsRunning() && Win::GetTickCount64() - nStart < 30000)
            Win::CApp::PumpMessages(10);
        return Win::GetTickCount64();
    };
    Win::CProcess first;
    Win::CProcess second;
    std::uint64_t nFirstEnded = 0;
    std::uint64_t nSecondEnded = 0;
    responder.PushHandler(
        [&](const Win::SDialogRequest&)
        {
            // The person is away: the box stays up while the later starts come and go.
            nFirstEnded = waitFor(first);
            second.Start(Program({L"b.php"}, work.W()));
            nSecondEnded = waitFor(second);
            return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
        });
    responder.Push(Win::SDialogAnswer{Win::IDOK, {}}); // the second start's box

    first.Start(Program({L"a.php"}, work.W()));
    waitFor(first);
    ASSERT_TRUE(first.Wait(1000));
    ASSERT_TRUE(second.Wait(1000));
    EXPECT_EQ(first.GetExitCode(), 0);
    EXPECT_EQ(second.GetExitCode(), 0);
    EXPECT_EQ(received.Files(), (VS{work.W() + L"/a.php", work.W() + L"/b.php"}));
    ASSERT_EQ(aArrived.size(), 2u);
    // Each start ended soon after its files reached the running IDE, the first while its own box
    // was still up: well before the hand-over's own time limit, which a start that waited for an
    // answer would have run into (a loaded machine may take a few seconds to end a process).
    constexpr std::int64_t nSoonMs = CMultipleInstanceResolver::kHandOverTimeoutMs / 2;
    EXPECT_LT(std::int64_t(nFirstEnded) - std::int64_t(aArrived[0]), nSoonMs);
    EXPECT_LT(std::int64_t(nSecondEnded) - std::int64_t(aArrived[1]), nSoonMs);
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(LogText().find(kNotInTime), std::string::npos);
}
