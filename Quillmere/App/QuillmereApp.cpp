#include "Quillmere/App/QuillmereApp.h"

#include "Quillmere/App/HandlerErrors.h"
#include "Quillmere/App/NavigatorDocuments.h"

#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Controls/HostControlService.h"
#include "Lib/navigator/PathNavigator.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Associations/RegistryInitializer.h"
#include "Quillmere/Associations/ResourceManager.h"
#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/DocManager/DocManager.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Instance/MultipleInstanceResolver.h"
#include "Quillmere/Plugins/PluginManager.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Quillmere/Recent/RecentFilesManager.h"
#include "Quillmere/Recent/RecentProjectsManager.h"
#include "Quillmere/Session/RestoreView.h"
#include "Quillmere/Settings/DesktopAssociations.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "Quillmere/News/RSSReader.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/StopClose/StopCloseManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/QuillmereDocTemplate.h"
#include "Quillmere/TextDocument/ReopenManager.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Quillmere/View/QuillmereView.h"

#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Heap.h"
#include "Win/Library.h"
#include "Win/Registry.h"
#include "Win/Thread.h"

#include <string>
#include <string_view>

namespace
{

CQuillmereApp* g_pTheApp = nullptr;

// The log the start-up trace touches, in the per-user data folder.
const wchar_t* const kTraceLogName = L"/quillmere.log";

// The "VmRSS:" line of the kernel's status of this process ("VmRSS:\t  46000 kB"), or nothing.
// Read through the layer's file calls, whose code a start has run already: a file stream would
// bring the C++ library's stream and locale code into memory (a few hundred KB) just before the
// kernel counts it, and the figure would hold what no user's start holds.
std::string ResidentLine()
{
    std::string sStatus;
    try
    {
        sStatus = Win::ReadWholeFile(L"/proc/self/status");
    }
    catch (const std::exception&)
    {
        return {};
    }
    const std::string_view kName = "VmRSS:";
    for (std::size_t nStart = 0; nStart < sStatus.size();)
    {
        std::size_t nEnd = sStatus.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = sStatus.size();
        if (sStatus.compare(nStart, kName.size(), kName) == 0)
            return sStatus.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
    return {};
}

} // namespace

CQuillmereApp::CQuillmereApp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        m_aArgs.push_back(Win::FromUtf8(argv[i]));
    g_pTheApp = this;
    // The settings writes of the start (a first start commits a dozen times and more before its
    // window shows, the store's own creation among them) wait for the disk once, when the start
    // is over (Main, or this object's end when it never ran).
    Win::CRegistry::DeferSyncs();
    CreateServices();
}

CQuillmereApp::~CQuillmereApp()
{
    Win::CRegistry::EndDeferredSyncs();
    m_pFinderController = nullptr;
    ReleaseComponents();
    StopThreads();
    m_pThreadManager.reset();
    if (m_pPathNavigator)
        m_pPathNavigator->Release();
    // The service keeps nothing: the controls it made live on with their owners.
    if (m_pControlService)
        m_pControlService->Release();
    m_pControlService = nullptr;
    m_pPluginManager.reset();
    CloseAllDocuments();
    m_aDocTemplates.clear();
    if (m_pDocManager)
        QM::Crash::RemoveBackupSource(m_pDocManager.get());
    m_pDocManager.reset();
    m_pReopenManager = nullptr;
    m_pReopen.reset();
    m_pEncoding.reset();
    m_pASManager.reset();
    m_pRegistryManager.reset();
    if (g_pTheApp == this)
    {
        g_pTheApp = nullptr;
        Win::SetHandlerErrorReporter({});
    }
}

CQuillmereApp* CQuillmereApp::GetTheApp()
{
    return g_pTheApp;
}

void CQuillmereApp::Trace(const char*)
{
    try
    {
        // The first step makes the data folder (with its parents) and the log; later steps only
        // look at the folder's name and touch again when it names another folder. Opening the log
        // at every step made three system calls a step and changed nothing: whoever writes to the
        // log makes it again if someone removed it meanwhile.
        if (!m_sTraceLog.empty() && Win::GetUserDataFolder() + kTraceLogName == m_sTraceLog)
            return;
        const std::wstring sLog = Win::EnsureUserDataFolder() + kTraceLogName;
        Win::CFile file(sLog, Win::CFile::EMode::Append);
        file.Close();
        m_sTraceLog = sLog;
    }
    catch (const std::exception&)
    {
        // Tracing never stops the program.
    }
}

void CQuillmereApp::CreateServices()
{
    // The services, in the order the others rely on. Each is made here once it exists.
    Trace("create preferences manager");
    m_pASManager = std::make_unique<QM::SDK::CASManager>(this);
    Trace("create restore service");
    m_pRestoreView = std::make_unique<CRestoreView>(this);
    Trace("create plug-in manager");
    m_pPluginManager = std::make_unique<CPluginManager>(this, Win::GetPluginFolder());
    Trace("create single-instance resolver");
    m_pInstanceResolver = std::make_unique<CMultipleInstanceResolver>(this);
    m_pInstanceResolver->SetCommandLine(m_aArgs);
    m_pInstanceResolver->SetHandOverCheck([this] { return m_pMainWnd != nullptr; });
    // Files come in slices; the tab strips are laid out once, after the last slice of a run.
    m_pInstanceResolver->SetHandOverReceiver(
        [this](const QM::Instance::SHandOver& handOver)
        {
            if (!m_pHandOverBatch && m_pMainFrame && m_pMainFrame->IsWindow())
            {
                m_pHandOverBatch = m_pMainFrame.get();
                m_pHandOverBatch->BeginTabBatch();
            }
            if (!ReceiveHandedFiles(handOver.aFiles, handOver.nCodePage))
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        "The IDE closed before it could open " +
                                            std::to_string(handOver.aFiles.size()) + " handed-over file(s)");
        });
    m_pInstanceResolver->SetHandOversDone(
        [this]
        {
            if (m_pHandOverBatch && m_pHandOverBatch == m_pMainFrame.get() && m_pMainFrame->IsWindow())
                m_pHandOverBatch->EndTabBatch();
            m_pHandOverBatch = nullptr;
            m_bReadyStateDue = m_bReadyStateDue || std::getenv("QM_TEST_READY_FILE") != nullptr;
        });
    Trace("create reopen manager");
    m_pReopen = std::make_unique<CReopenManager>();
    m_pReopenManager = m_pReopen.get();
    Trace("create encodings");
    m_pEncoding = std::make_unique<QM::Encoding::CEncoding>();
    Trace("create resource manager");
    m_pResources = std::make_unique<CResourceManager>();
    m_pResourceManager = m_pResources.get();
    Trace("create thread manager");
    m_pThreadManager = std::make_unique<QM::SDK::CThreadManager>();
    Trace("create control service");
    m_pControlService = new Controls::CHostControlService(this);
    Trace("create path navigator");
    m_pPathNavigator = new QM::SDK::CPathNavigator(this);
    Trace("create settings store");
    m_pRegistryManager = std::make_unique<CQMRegistryManager>(Win::CRegistry::Default());
    {
        // The recent lists load when the store is initialised and save when it is released.
        auto pRecentFiles = std::make_shared<CRecentFilesManager>(this);
        m_pRegistryManager->SetRecentFilesManager(
            pRecentFiles,
            [p = pRecentFiles.get()](QM::SDK::IQMRegistryManager* pStore)
            {
                p->SetRegistryManager(pStore);
                return 0;
            });
        auto pRecentProjects = std::make_shared<CRecentProjectsManager>();
        m_pRegistryManager->SetRecentProjectsManager(
            pRecentProjects,
            [p = pRecentProjects.get()](QM::SDK::IQMRegistryManager* pStore)
            {
                p->SetRegistryManager(pStore);
                return 0;
            });
        // Reads the portable option and file at once; its page is built once the modules are loaded.
        auto pPortable = std::make_unique<QM::SDK::CPoVerManager>(Win::GetProgramFolder());
        pPortable->ConnectPage(this);
        m_pRegistryManager->SetPortableStore(std::move(pPortable));
        // Associations go to the desktop's files of the user.
        auto pDesktop = std::make_unique<QM::SDK::CDesktopAssociations>(Win::GetProgramPath());
        m_pDesktopAssociations = pDesktop.get();
        m_pRegistryManager->SetAssociationHandler(std::move(pDesktop));
    }
    Trace("create news reader");
    m_pRSSReader = std::make_unique<QM::News::CRSSReader>(this);
    Trace("create stop/close manager");
    m_pStopCloseManager = std::make_unique<QM::SDK::CStopCloseManager>();
    Trace("services created");
}

// The loop and shut-down ----------------------------------------------------------------------------

int CQuillmereApp::Run()
{
    Win::CApp* pApp = Win::CApp::Get();
    if (!pApp)
        return 1;
    // SIGTERM and SIGINT end the message loop, so that shut-down runs in its order.
    pApp->QuitOnTerminateSignals();
    int nReady = 0;
    if (const char* pszReady = std::getenv("QM_TEST_READY_FILE"))
    {
        // Lets a test that starts the program see that it reached its message loop with its main
        // window shown, and keep a picture of that window; written again each time the files
        // later starts handed over are all open.
        const std::wstring sReady = Win::FromUtf8(pszReady);
        const char* pszPicture = std::getenv("QM_TEST_SCREENSHOT");
        const std::wstring sPicture = pszPicture ? Win::FromUtf8(pszPicture) : std::wstring();
        m_bReadyStateDue = true;
        nReady = pApp->AddIdleHandler(
            [this, sReady, sPicture, pApp](long)
            {
                // Only once the window manager has exposed the window and it has been painted:
                // a start caught before holds less than the window the user sees.
                if (!m_bReadyStateDue || !pApp->IsMainWindowPainted())
                    return false;
                m_bReadyStateDue = false;
                // The memory held at this moment, read before anything else is done: the work
                // left for after the first picture begins at once, faster than a watcher can look.
                const std::string sResident = ResidentLine();
                std::string sState = "ready\n";
                if (!sResident.empty())
                    sState += sResident + "\n";
                const Win::CWnd* pMain = pApp->GetMainWnd();
                if (pMain && pMain->IsWindowVisible())
                {
                    sState += "main window: " + Win::ToUtf8(pMain->GetWindowText()) + "\n";
                    if (!sPicture.empty())
                        Win::SaveWindowPicture(pMain, sPicture);
                }
                sState += DescribeOpenDocuments();
                sState += DescribeWindowLayout();
                try
                {
                    // Whole when it appears (renamed into place), but not synced to disk: a
                    // test or the start-up benchmark only watches for it.
                    const std::wstring sPart = sReady + L".part";
                    Win::CFile file(sPart, Win::CFile::EMode::CreateTruncate);
                    file.Write(sState);
                    file.Close();
                    Win::RenameFile(sPart, sReady);
                }
                catch (const std::exception&)
                {
                }
                return false;
            });
    }
    // The start's settings writes wait for the disk at the first idle pass after the window has
    // been put on the screen and painted (and after the handler above), not while the user waits
    // for it.
    int nStartSyncs = 0;
    nStartSyncs = pApp->AddIdleHandler(
        [pApp, &nStartSyncs](long)
        {
            if (!pApp->IsMainWindowPainted())
                return false;
            pApp->RemoveIdleHandler(nStartSyncs);
            Win::CRegistry::EndDeferredSyncs();
            return false;
        });
    const int nResult = pApp->Run();
    if (nReady != 0)
        pApp->RemoveIdleHandler(nReady);
    pApp->RemoveIdleHandler(nStartSyncs);
    // A loop that ended before its first idle pass.
    Win::CRegistry::EndDeferredSyncs();
    return nResult;
}

int CQuillmereApp::ExitInstance()
{
    // The layout as the user left it, before the shut-down's closing of windows and bars
    // changes it.
    if (m_pMainFrame)
        if (CDocBarManager* pBars = m_pMainFrame->GetBarManager())
            pBars->KeepLayout(false);
    // Ended without the frame's close (a terminate signal, the session ending): the open files
    // are remembered all the same, and the open project with them, before the exit signal
    // closes it. A start that handed its files to the running program has no session: storing
    // its empty one would put "nothing open" over what the running program stored.
    if (!m_bSessionSaved && !m_bHandedOver)
    {
        CaptureSession();
        SaveSession();
    }
    Trace("exit step 1: application exit signal");
    sigAppExit();
    Trace("exit step 2: kit clean-up");
    // The frame's close has asked about every changed document; one still changed now ends
    // with the loop (a terminate signal, the session ending) and nobody was asked: its text is
    // kept beside its file, as after a crash, before closing drops it.
    QM::Crash::BackupModifiedDocuments();
    // The documents' windows go while the frame they live in is still there.
    CloseAllDocuments();
    Trace("exit step 3: threads stopped");
    StopThreads();
    Trace("exit step 5: components released");
    m_pFinderController = nullptr;
    ReleaseComponents();
    Trace("exit step 6: path navigator and control service");
    if (m_pPathNavigator)
        m_pPathNavigator->Release();
    m_pPathNavigator = nullptr;
    Trace("exit step 7: plug-ins shut down");
    ShutDownPlugins();
    DeleteServices();
    Trace("exit step 19: class library exit");
    if (Win::CApp* pApp = Win::CApp::Get(); pApp && pApp->GetMainWnd() == m_pMainWnd)
        pApp->SetMainWnd(nullptr);
    m_pMainWnd = nullptr;
    m_pMainFrame.reset();
    m_pFrameShutdown.reset();
    return 0;
}

QM::SDK::IRSSReader* CQuillmereApp::GetRSSReader()
{
    return m_pRSSReader.get();
}

void CQuillmereApp::StopThreads()
{
    if (m_nDesktopRegistrationIdle != 0)
        if (Win::CApp* pApp = Win::CApp::Get())
            pApp->RemoveIdleHandler(m_nDesktopRegistrationIdle);
    m_nDesktopRegistrationIdle = 0;
    // Its work is short (a few files and, on a first start, the MIME tool) and uses the settings
    // store: it ends before the store goes.
    m_pDesktopRegistration.reset();
    // Worker threads are asked to stop and joined within one shared budget; nothing is
    // killed, a thread that does not stop is let go and logged.
    if (m_pThreadManager)
        m_pThreadManager->StopAll(1000);
}

void CQuillmereApp::DeleteServices()
{
    Trace("exit step 8: settings store");
    m_pRegistryManager.reset(); // saves the recent lists and, when armed, the portable file
    Trace("exit step 9: stop/close manager");
    m_pStopCloseManager.reset();
    Trace("exit step 10: news reader");
    m_pRSSReader.reset();
    Trace("exit step 11: restore service");
    m_pRestoreView.reset();
    Trace("exit step 12: single-instance resolver");
    m_pInstanceResolver.reset(); // gives up the meeting point: the next start becomes the running IDE
    Trace("exit step 13: reopen manager");
    Trace("exit step 14: encodings");
    m_pEncoding.reset();
    Trace("exit step 15: resource manager");
    m_pResourceManager = nullptr;
    m_pResources.reset();
    Trace("exit step 16: thread manager");
    m_pThreadManager.reset();
    Trace("exit step 17: preferences manager");
    m_pASManager.reset();
    Trace("exit step 18: plug-in libraries");
    if (m_pPluginManager)
        m_pPluginManager->UnloadPlugins();
    m_pPluginManager.reset();
}

int CQuillmereApp::Main()
{
    int nResult = 1;
    struct SStartSyncs
    {
        bool bInLoop = false;
        ~SStartSyncs()
        {
            if (!bInLoop)
                Win::CRegistry::EndDeferredSyncs();
        }
    };
    bool bStarted = false;
    {
        // The start is over, whichever way it ended: its settings writes reach the disk, now
        // when it failed, or from the message loop once the window is up (Run).
        SStartSyncs syncs;
        bStarted = InitInstance();
        syncs.bInLoop = bStarted && Win::CApp::Get() != nullptr;
    }
    if (bStarted)
    {
        // The splash and the start-up's parsing freed much of what they used; the heap keeps
        // freed memory for the large files to come, but this is not needed back soon.
        Win::ReturnFreedMemory();
        nResult = Run();
    }
    else if (m_bHandedOver)
        nResult = 0; // this start did its work: the running instance has the files
    const int nExit = ExitInstance();
    return nResult != 0 ? nResult : nExit;
}
