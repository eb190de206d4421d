#include "Lib/testing/TempUserData.h"
#include "Platform/tests/ChildSignal.h"
#include "Quillmere/App/QuillmereApp.h"

#include "Lib/testing/TempFolder.h"

#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IResourceManager.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Responder.h"
#include "Win/Process.h"
#include "Win/Registry.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> g_aTrace;

} // namespace

// Test components in other libraries report here.
extern "C" void QmTestTrace(const char* szWhat)
{
    g_aTrace.emplace_back(szWhat);
}

namespace
{

// A temporary folder for the program's data, settings and (fake) program folder.
using STempFolder = QM::Testing::CTempFolder;

class CTraceComponent : public QM::SDK::IApplicationComponent
{
public:
    explicit CTraceComponent(std::wstring sName, bool bThrow = false)
        : m_sName(std::move(sName)), m_bThrow(bThrow)
    {
    }
    ~CTraceComponent() override { g_aTrace.push_back("destroy " + Win::ToUtf8(m_sName)); }
    void InitComponent(QM::SDK::IApplication* pApp) override
    {
        g_aTrace.push_back("init " + Win::ToUtf8(m_sName));
        if (m_bThrow)
            throw QM::Base::CCriticalError(std::string("component failed"), __LINE__, __FILE__);
        pApp->sigAppExit.connect([name = m_sName]
                                 { g_aTrace.push_back("app exit seen by " + Win::ToUtf8(name)); });
    }
    std::wstring GetComponentName() override { return m_sName; }

private:
    std::wstring m_sName;
    bool m_bThrow;
};

// The host with its program folder in a test folder and every hand-over recorded.
class CTestApp : public CQuillmereApp
{
public:
    CTestApp(std::wstring sProgramFolder)
        : CQuillmereApp(0, nullptr), m_sProgramFolder(std::move(sProgramFolder))
    {
    }

    std::wstring GetProgramFolder() override { return m_sProgramFolder + L"/"; }
    bool bFailFrame = false;
    bool bThrowingComponent = false;
    bool bMissingService = false;

protected:
    void Trace(const char* szStep) override
    {
        g_aTrace.emplace_back(szStep);
        CQuillmereApp::Trace(szStep);
    }
    std::shared_ptr<QM::SDK::IApplicationComponent> CreateTranslationComponent() override
    {
        return std::make_shared<CTraceComponent>(L"CPolyglot");
    }
    std::shared_ptr<QM::SDK::IApplicationComponent> CreateBuiltInComponent(const std::wstring& sName) override
    {
        return std::make_shared<CTraceComponent>(sName, bThrowingComponent && sName == L"CFindReplCmp");
    }
    bool CreateMainFrame() override
    {
        g_aTrace.emplace_back("main frame object");
        if (bMissingService)
            throw QM::SDK::CNoExistCommand(L"look manager", __LINE__, __FILE__);
        return !bFailFrame;
    }
    bool LoadMainFrame() override
    {
        g_aTrace.emplace_back("main frame window");
        return true;
    }

private:
    std::wstring m_sProgramFolder;
};

// Copies the test libraries into the fake program folder under the names the host loads.
void InstallModules(const STempFolder& folder)
{
    const std::pair<const char*, const char*> modules[] = {
        {"testmod_entry.so", "Editor.so"}, {"testmod_underscore.so", "Synx.so"},
        {"testmod_null.so", "Stepper.so"}, {"testmod_none.so", "Projectory.so"},
        {"testmod_late.so", "Revisor.so"},
    };
    for (const auto& [from, to] : modules)
        Win::WriteFileAtomic(folder.W() + L"/" + Win::FromUtf8(to),
                             Win::ReadWholeFile(Win::FromUtf8(std::string(QM_TEST_MODULE_DIR) + "/" + from)));
}

std::vector<std::string> Only(const std::string& sPrefix)
{
    std::vector<std::string> out;
    for (const auto& s : g_aTrace)
        if (s.rfind(sPrefix, 0) == 0)
            out.push_back(s);
    return out;
}

struct SDataFolder
{
    STempFolder data;
    SDataFolder()
    {
        setenv("QM_USER_DATA", data.Path().c_str(), 1);
        setenv("QM_REGISTRY_FILE", (data.Path() + "/registry.db").c_str(), 1);
    }
};

} // namespace

TEST(StorageTest, AddLookupDuplicatesAndRemoval)
{
    SDataFolder data;
    CTestApp app(L"/nonexistent");
    auto a = std::make_shared<CTraceComponent>(L"IEditor");
    auto b = std::make_shared<CTraceComponent>(L"IEditor");
    auto c = std::make_shared<CTraceComponent>(L"CPolyglot");
    app.AddComponent(a);
    app.AddComponent(c);
    app.AddComponent(b);
    EXPECT_EQ(app.GetComponent(L"IEditor"), a);
    EXPECT_EQ(app.GetComponents(L"IEditor"),
              (std::vector<QM::SDK::IComponentsStorage1<QM::SDK::IApplication>::ComponentPtr>{a, b}));
    EXPECT_TRUE(app.GetComponents(L"IRevisor").empty());
    try
    {
        app.GetComponent(L"ieditor"); // names are compared exactly
        FAIL();
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Can't find component ieditor");
    }
    auto weak = QM::SDK::GetComponentAs<CTraceComponent>(&app, L"CPolyglot");
    EXPECT_EQ(weak.Get(), c.get());
    app.RemoveComponent(L"IEditor");
    EXPECT_EQ(app.GetComponent(L"IEditor"), b);
    app.RemoveComponent(L"IEditor");
    EXPECT_TRUE(app.GetComponents(L"IEditor").empty());
    app.RemoveComponent(L"CPolyglot");
    c.reset();
    EXPECT_THROW(weak.Get(), QM::Base::CCriticalError); // released: the handle says so
}

TEST(HostTest, StartUpLoadsLibrariesInOrderAndInitialisesEveryComponent)
{
    SDataFolder data;
    STempFolder program;
    InstallModules(program);
    g_aTrace.clear();
    {
        CTestApp app(program.W());
        ASSERT_TRUE(app.InitInstance());
        // The icon lists are loaded at start-up.
        ASSERT_NE(app.GetResourceManager(), nullptr);
        Win::HICON hIcon = app.GetResourceManager()->GetMainIcon(29);
        EXPECT_TRUE(Win::IsIcon(hIcon));
        Win::DestroyIcon(hIcon);
        // The pages of the portable option and of the file associations exist once start-up is done.
        EXPECT_NE(app.GetASManager()->GetPreferenceTab(L"IDE/Portable"), nullptr);
        EXPECT_NE(app.GetASManager()->GetPreferenceTab(L"IDE/File Associations"), nullptr);
        // Storage order: translation, libraries and built-ins in their list order; a missing
        // library leaves no gap, one without entry or with a null entry adds nothing.
        std::vector<std::string> inits = Only("init ");
        EXPECT_EQ(inits,
                  (std::vector<std::string>{"init CPolyglot", "init IEditor", "init CStdComponent",
                                            "init IParserComponent", "init CFindReplCmp", "init IRevisor"}));
        // Order of the big steps.
        auto pos = [&](const std::string& s)
        { return std::find(g_aTrace.begin(), g_aTrace.end(), s) - g_aTrace.begin(); };
        EXPECT_LT(pos("step 8: translation component"), pos("construct IEditor"));
        EXPECT_LT(pos("construct IRevisor"), pos("step 13: modules loaded"));
        EXPECT_LT(pos("step 14: plug-ins"), pos("main frame object"));
        EXPECT_LT(pos("main frame object"), pos("init CPolyglot"));
        EXPECT_LT(pos("init IRevisor"), pos("main frame window"));
        EXPECT_LT(pos("main frame window"), pos("step 18: finish"));

        g_aTrace.clear();
        app.ExitInstance();
        // Shut-down: the exit signal first, then components released from the front.
        EXPECT_EQ(g_aTrace.front(), "exit step 1: application exit signal");
        EXPECT_EQ(Only("destroy "),
                  (std::vector<std::string>{"destroy CPolyglot", "destroy IEditor", "destroy CStdComponent",
                                            "destroy IParserComponent", "destroy CFindReplCmp",
                                            "destroy IRevisor"}));
        EXPECT_LT(pos("app exit seen by CPolyglot"), pos("destroy CPolyglot"));
        EXPECT_LT(pos("destroy IRevisor"), pos("exit step 7: plug-ins shut down"));
        EXPECT_EQ(g_aTrace.back(), "exit step 19: class library exit");
    }
    // The data folder and the log exist from the first step.
    EXPECT_TRUE(Win::IsFile(data.data.W() + L"/quillmere.log"));
}

// The trace makes the data folder (with its parents) and the log as the program is made, and
// touches them again only when the folder the environment names has changed: a log removed
// between steps stays away (nothing is written to it here) until the folder moves.
TEST(HostTest, TheTraceMakesTheDataFolderAndLogAtTheFirstStepAndAgainOnlyForAnotherFolder)
{
    SDataFolder data;
    STempFolder program; // no libraries: nothing is logged while starting
    const std::string sFirst = data.data.Path() + "/first/deeper";
    const std::string sMoved = data.data.Path() + "/moved/deeper";
    setenv("QM_USER_DATA", sFirst.c_str(), 1);

    class CWatchingApp : public CTestApp
    {
    public:
        using CTestApp::CTestApp;
        std::function<void(const std::string&)> fnAfterStep;

    protected:
        void Trace(const char* szStep) override
        {
            CTestApp::Trace(szStep);
            if (fnAfterStep)
                fnAfterStep(szStep);
        }
    };
    const auto logOf = [](const std::string& sFolder) { return Win::FromUtf8(sFolder + "/quillmere.log"); };
    g_aTrace.clear();
    CWatchingApp app(program.W());
    EXPECT_TRUE(Win::IsFile(logOf(sFirst)));

    std::vector<std::string> aTouched; // steps after which a removed log was there again
    ::unlink(Win::ToUtf8(logOf(sFirst)).c_str());
    app.fnAfterStep = [&](const std::string& sStep)
    {
        const std::string sNow = std::getenv("QM_USER_DATA");
        if (Win::IsFile(logOf(sNow)))
        {
            aTouched.push_back(sStep);
            ::unlink(Win::ToUtf8(logOf(sNow)).c_str());
        }
        if (sStep == "step 13: modules loaded")
            setenv("QM_USER_DATA", sMoved.c_str(), 1);
    };
    ASSERT_TRUE(app.InitInstance());
    app.fnAfterStep = nullptr;
    EXPECT_EQ(aTouched, std::vector<std::string>{"step 14: plug-ins"});
    EXPECT_TRUE(Win::IsDirectory(Win::FromUtf8(sMoved)));
    app.ExitInstance();
    setenv("QM_USER_DATA", data.data.Path().c_str(), 1);
}

TEST(HostTest, AComponentErrorDuringStartUpReachesTheCaller)
{
    SDataFolder data;
    STempFolder program;
    g_aTrace.clear();
    CTestApp app(program.W());
    app.bThrowingComponent = true;
    // Not caught by the host: it goes on to the crash handling.
    EXPECT_THROW(app.InitInstance(), QM::Base::CCriticalError);
    app.ExitInstance();
}

TEST(HostTest, AMissingServiceEndsStartUpWithAMessage)
{
    SDataFolder data;
    STempFolder program;
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    CTestApp app(program.W());
    app.bMissingService = true;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sText, L"Application initializing failed");
    app.ExitInstance();
}

TEST(HostTest, ProfileValuesGoToTheSettingsStore)
{
    SDataFolder data;
    CTestApp app(L"/nonexistent");
    app.WriteProfileString(L"Section", L"Name", L"Value \U0001F600");
    app.WriteProfileInt(L"Section", L"Count", -7);
    EXPECT_EQ(app.GetProfileString(L"Section", L"Name", L"x"), L"Value \U0001F600");
    EXPECT_EQ(app.GetProfileInt(L"Section", L"Count", 0), -7);
    EXPECT_EQ(app.GetProfileString(L"Section", L"Missing", L"dflt"), L"dflt");
    EXPECT_EQ(app.GetProfileInt(L"Other", L"Missing", 42), 42);
    // A write the store refuses (a value it cannot hold) fails loudly.
    try
    {
        app.WriteProfileString(L"Section", L"Bad", std::wstring(1, wchar_t(0xD800)));
        FAIL();
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Internal exception: Cant't write to register!");
    }
}

TEST(HostTest, OffersTheEncodingsAndTheDocumentManager)
{
    SDataFolder data;
    CTestApp app(L"/nonexistent");
    ASSERT_NE(app.GetEncoding(), nullptr);
    EXPECT_EQ(app.GetEncoding()->GetDefaultEncoding()->GetName(), L"UTF_8");
    EXPECT_EQ(app.GetDocManager(), nullptr); // it comes with the document template, at start-up
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetDocManager(), nullptr);
    EXPECT_EQ(app.GetDocManager()->GetOpenDocumentCount(), 0);
    ASSERT_NE(app.GetASManager()->GetVariable(L"default_encoding"), nullptr);
    app.GetASManager()->GetVariable(L"default_linebreak")->SetString(L"Unix");
    EXPECT_EQ(app.GetEncoding()->GetDefaultLineBreak(), L"\n");
    app.ExitInstance();
    EXPECT_EQ(app.GetEncoding(), nullptr);
}

TEST(HostTest, NoActiveViewAndNoMainFrameAreReported)
{
    SDataFolder data;
    CTestApp app(L"/nonexistent");
    try
    {
        app.GetActiveView();
        FAIL();
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Internal exception: No active view");
    }
    EXPECT_THROW(app.FindActiveViewEdit(), QM::Base::CWorkError);
    EXPECT_THROW(app.GetActiveViewEdit(), QM::SDK::CNoSuchActiveViewEditException);
    EXPECT_THROW(app.GetMainFrame(), QM::Base::CAccessViolation);
    EXPECT_EQ(app.GetDataFolder(), data.data.W() + L"/");
}

namespace
{

// The program, started with its data in the folder, once it reached its message loop.
struct SRunningProgram
{
    explicit SRunningProgram(const std::wstring& sData, const std::wstring& sScreenshot = {},
                             const std::vector<std::wstring>& aArgs = {},
                             const std::vector<std::pair<std::wstring, std::wstring>>& aEnvironment = {})
        : sReady(sData + L"/ready")
    {
        QM::Testing::KeepUpdateCheckOnThisMachine(Win::ToUtf8(sData + L"/registry.db"));
        Win::SProcessOptions options;
        options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
        options.aArgs.insert(options.aArgs.end(), aArgs.begin(), aArgs.end());
        options.aEnvironment = {{L"QT_QPA_PLATFORM", L"offscreen"},
                                {L"QM_USER_DATA", sData},
                                {L"QM_REGISTRY_FILE", sData + L"/registry.db"},
                                {L"QM_TEST_READY_FILE", sReady}};
        if (!sScreenshot.empty())
            options.aEnvironment.emplace_back(L"QM_TEST_SCREENSHOT", sScreenshot);
        options.aEnvironment.insert(options.aEnvironment.end(), aEnvironment.begin(), aEnvironment.end());
        options.bPipeStdout = true;
        options.bPipeStderr = true;
        program.Start(options);
        const auto start = Win::GetTickCount64();
        while (!Win::FileExists(sReady) && Win::GetTickCount64() - start < 30000 && program.IsRunning())
            program.ReadOutput(&sOut, &sErr, 50);
    }
    bool IsReady() const { return Win::FileExists(sReady); }

    std::wstring sReady;
    Win::CProcess program;
    std::string sOut, sErr;
};

} // namespace

TEST(ProgramTest, StartsReachesItsLoopAndEndsOnSigterm)
{
    STempFolder data;
    SRunningProgram run(data.W(), L"quillmere_started.png");
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    // The frame is shown by the time the loop first waits; its picture is kept for a reviewer.
    const std::string sState = Win::ReadWholeFile(run.sReady);
    EXPECT_NE(sState.find("main window: Quillmere"), std::string::npos);
    // ... with the memory it held at that moment (the start-up benchmark reads it there).
    const std::size_t nResident = sState.find("VmRSS:");
    ASSERT_NE(nResident, std::string::npos) << sState;
    EXPECT_GT(std::strtoul(sState.c_str() + nResident + 6, nullptr, 10), 10000u) << sState;
    EXPECT_TRUE(Win::IsFile(L"quillmere_started.png"));
    Win::Testing::SignalWhileRunning(run.program, SIGTERM);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    EXPECT_EQ(run.program.GetExitCode(), 0) << run.sErr;
    EXPECT_TRUE(Win::IsFile(data.W() + L"/quillmere.log"));
}

TEST(ProgramTest, AStartLoadsNoLibraryItsFirstWindowDoesNotNeed)
{
    STempFolder data;
    SRunningProgram run(data.W());
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    // Each of these loads when its first user asks for it: the web engine with the first page,
    // printing with the first print, the secret service with the first password, an image
    // plug-in with the first picture of its kind, the XML library with the first table read (the
    // snippets at the first completion list, SQL keywords at the first PHP or SQL document, the
    // definition tables after the first document opens). The network library never loads here:
    // each request (the news, the update check) runs in the HTTP client's own program.
    const std::string sMaps = Win::ReadWholeFile(L"/proc/" + std::to_wstring(run.program.GetPid()) + L"/maps");
    ASSERT_FALSE(sMaps.empty());
    for (const char* pszLibrary :
         {"libQt6Network.so", "libssl.so", "libgssapi_krb5.so", "libproxy.so", "libqmpl_webengine.so",
          "libQt6WebEngineCore.so", "libQt6PrintSupport.so", "libqmpl_secret.so", "/imageformats/", "libxml2.so"})
        EXPECT_EQ(sMaps.find(pszLibrary), std::string::npos) << pszLibrary << " is loaded at start";
    Win::Testing::SignalWhileRunning(run.program, SIGTERM);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    EXPECT_EQ(run.program.GetExitCode(), 0) << run.sErr;
}

TEST(ProgramTest, TheDesktopLearnsOfTheProgramOnceItsWindowIsShown)
{
    STempFolder data;
    const std::wstring sShare = data.W() + L"/share", sConfig = data.W() + L"/config";
    SRunningProgram run(data.W(), {}, {}, {{L"XDG_DATA_HOME", sShare}, {L"XDG_CONFIG_HOME", sConfig}});
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    // A first start: the desktop entry offers the program, and project files become its own type
    // and open with it. Written by a worker once the window is shown, so waited for here.
    const std::wstring sEntry = sShare + L"/applications/quillmere.desktop";
    const std::wstring sMimeApps = sConfig + L"/mimeapps.list";
    auto Registered = [&]
    {
        return Win::IsFile(sEntry) && Win::IsFile(sMimeApps) &&
               Win::ReadWholeFile(sMimeApps).find("application/x-quillmere-qmpprj=quillmere.desktop;") !=
                   std::string::npos;
    };
    const auto start = Win::GetTickCount64();
    while (!Registered() && Win::GetTickCount64() - start < 30000 && run.program.IsRunning())
        run.program.ReadOutput(&run.sOut, &run.sErr, 50);
    ASSERT_TRUE(Registered()) << run.sErr;
    EXPECT_NE(Win::ReadWholeFile(sEntry).find("application/x-quillmere-qmpprj;"), std::string::npos);
    EXPECT_TRUE(Win::IsFile(sShare + L"/mime/packages/quillmere-qmpprj.xml"));
    Win::Testing::SignalWhileRunning(run.program, SIGTERM);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    EXPECT_EQ(run.program.GetExitCode(), 0) << run.sErr;
}

TEST(ProgramTest, AFirstStartsSettingsReachTheDatabaseFileOnceItsWindowIsUp)
{
    // The start's settings commits wait for the disk only once, after the window has shown:
    // until then they are in the store's write-ahead log. What the database file alone holds
    // (copied without its log) is what was written through.
    STempFolder data;
    const std::wstring sRegistry = data.W() + L"/registry.db";
    const std::wstring sAlone = data.W() + L"/alone.db";
    SRunningProgram run(data.W());
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    auto aloneHolds = [&]
    {
        try
        {
            Win::WriteFileAtomic(sAlone, Win::ReadWholeFile(sRegistry));
            return Win::CRegistry(sAlone).KeyExists(Win::HKEY_CLASSES_ROOT, L".php\\OpenWithList\\QmStudio.exe");
        }
        catch (const Win::CRegistryError&)
        {
            // Copied while the program wrote a page: read again.
            return false;
        }
    };
    // Made by the start's last step, the file types' entries.
    bool bWritten = aloneHolds();
    const auto start = Win::GetTickCount64();
    while (!bWritten && Win::GetTickCount64() - start < 30000 && run.program.IsRunning())
    {
        run.program.ReadOutput(&run.sOut, &run.sErr, 50);
        bWritten = aloneHolds();
    }
    EXPECT_TRUE(bWritten) << "the start's settings never reached the database file";
    EXPECT_TRUE(run.program.IsRunning()) << run.sErr;
    Win::Testing::SignalWhileRunning(run.program, SIGTERM);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    EXPECT_EQ(run.program.GetExitCode(), 0) << run.sErr;
}

TEST(ProgramTest, AFileNamedOnTheCommandLineOpensInATab)
{
    STempFolder data;
    const std::wstring sFile = data.W() + L"/page.php";
    Win::WriteFileAtomic(sFile, "<?php echo 1;");
    SRunningProgram run(data.W(), {}, {L"-cp", L"1252", sFile});
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    // The frame's title names the active document (the code-page option is not a file).
    EXPECT_NE(Win::ReadWholeFile(run.sReady).find("main window: " + Win::ToUtf8(sFile) + " - Quillmere"),
              std::string::npos)
        << Win::ReadWholeFile(run.sReady);
    Win::Testing::SignalWhileRunning(run.program, SIGTERM);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    run.program.ReadOutput(&run.sOut, &run.sErr, 50);
    EXPECT_EQ(run.program.GetExitCode(), 0) << run.sErr;
    EXPECT_EQ(run.sErr.find("\"Documents not available yet\""), std::string::npos) << run.sErr;
    EXPECT_EQ(Win::ReadWholeFile(sFile), "<?php echo 1;");
}

TEST(ProgramTest, AFatalSignalLeavesACrashReportInTheDataFolder)
{
    STempFolder data;
    SRunningProgram run(data.W());
    ASSERT_TRUE(run.IsReady()) << run.sErr;
    // The signal may land while the start's idle work allocates (the code model reads its
    // definition tables right after the window is ready): the report must still be written.
    Win::Testing::SignalWhileRunning(run.program, SIGSEGV);
    ASSERT_TRUE(run.program.Wait(30000)) << run.sErr;
    const std::string sLog = Win::ReadWholeFile(data.W() + L"/quillmere.log");
    EXPECT_NE(sLog.find("\n\ncrash on address :: 0x"), std::string::npos) << sLog;
    EXPECT_NE(
        sLog.find("Program build version in 5.10.1\nModules ::\nModule name:: quillmere ; Start Addr :: 0x"),
        std::string::npos);
    EXPECT_NE(sLog.find("\nBEGIN UNWINDE STACK\nstack record:: "), std::string::npos);
}

TEST(ProgramTest, ADamagedSettingsStoreGivesAClearErrorAndIsLeftAsItIs)
{
    STempFolder data;
    const std::wstring sRegistry = data.W() + L"/registry.db";
    const std::string sGarbage(4096, 'x');
    Win::WriteFileAtomic(sRegistry, sGarbage);
    Win::SProcessOptions options;
    options.aArgs = {Win::FromUtf8(QM_PROGRAM_PATH)};
    options.aEnvironment = {
        {L"QT_QPA_PLATFORM", L"offscreen"}, {L"QM_USER_DATA", data.W()}, {L"QM_REGISTRY_FILE", sRegistry}};
    const auto result = Win::RunProcess(options, {}, 60000);
    EXPECT_FALSE(result.bTimedOut);
    EXPECT_EQ(result.nExitCode, 1);
    // Offscreen the message box is not shown but named on the error output.
    EXPECT_NE(result.sErr.find("Quillmere"), std::string::npos) << result.sErr;
    EXPECT_EQ(Win::ReadWholeFile(sRegistry), sGarbage);
}
