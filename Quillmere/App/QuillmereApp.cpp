#include "Quillmere/App/QuillmereApp.h"

#include "Quillmere/App/HandlerErrors.h"
#include "Quillmere/App/NavigatorDocuments.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Lib/controls/ControlService.h"
#include "Lib/navigator/PathNavigator.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Associations/RegistryInitializer.h"
#include "Quillmere/Associations/ResourceManager.h"
#include "Quillmere/Components/StdComponent/StdComponent.h"
#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/Document/QuillmereDoc.h"
#include "Quillmere/Document/QuillmereDocTemplate.h"
#include "Quillmere/Document/ReopenManager.h"
#include "Quillmere/Documents/DocManager.h"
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
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/StopClose/StopCloseManager.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/Base/Check.h"
#include "Kit/MDIChildWnd.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Screen.h"
#include "Win/Gui/Wnd.h"
#include "Win/Library.h"
#include "Win/Registry.h"

#include <mutex>

namespace
{

CQuillmereApp* g_pTheApp = nullptr;

// Component libraries stay loaded until the process ends: objects, strings and callbacks that
// came from them must stay valid through the whole shut-down.
std::mutex g_modulesMutex;
std::vector<std::wstring> g_aLoadedModules;

using GetModuleComponentFn = QM::SDK::IApplicationComponent* (*)();

const wchar_t* const kStdComponent = L"CStdComponent";
const wchar_t* const kFindReplComponent = L"CFindReplCmp";
// The log the start-up trace touches, in the per-user data folder.
const wchar_t* const kTraceLogName = L"/quillmere.log";

// The document manager's shut-down session as the frame's close query asks it.
class CDocumentsCloseSession : public IFrameShutdown::ICloseSession
{
public:
    explicit CDocumentsCloseSession(std::shared_ptr<QM::SDK::CCloseDocumentsSession> pSession)
        : m_pSession(std::move(pSession))
    {
    }
    bool Close() override { return m_pSession->Close(); }

private:
    std::shared_ptr<QM::SDK::CCloseDocumentsSession> m_pSession;
};

// What the main frame's close query asks of the services around it.
class CAppFrameShutdown : public IFrameShutdown
{
public:
    explicit CAppFrameShutdown(CQuillmereApp* pApp) : m_pApp(pApp) {}
    std::unique_ptr<ICloseSession> CloseAll() override
    {
        auto* pManager = dynamic_cast<QM::SDK::CQMDocManager*>(m_pApp->GetDocManager());
        if (!pManager)
            return nullptr;
        return std::make_unique<CDocumentsCloseSession>(pManager->CloseAllAtShutDown());
    }
    void CaptureSession() override { m_pApp->CaptureSession(); }
    void SaveSession() override { m_pApp->SaveSession(); }
    void SaveAllDocuments() override
    {
        if (auto* pManager = dynamic_cast<QM::SDK::CQMDocManager*>(m_pApp->GetDocManager()))
            pManager->SaveEveryDocument();
    }
    bool CanClose() override
    {
        QM::SDK::IStopCloseManager* pManager = m_pApp->GetStopCloseManager();
        return !pManager || pManager->CanClose();
    }
    bool ShowStopCloseDialog() override
    {
        QM::SDK::IStopCloseManager* pManager = m_pApp->GetStopCloseManager();
        return !pManager || pManager->ShowDialog();
    }

private:
    CQuillmereApp* m_pApp;
};

} // namespace

const std::vector<std::wstring>& CQuillmereApp::ModuleOrder()
{
    static const std::vector<std::wstring> order = {
        L"Editor.so",   kStdComponent,   L"Synx.so",     kFindReplComponent, L"Stepper.so",  L"Projectory.so",
        L"HelpLens.so", L"Wanderbox.so", L"PagePeek.so", L"Inspecta.so",     L"Snipster.so", L"Revisor.so",
    };
    return order;
}

CQuillmereApp::CQuillmereApp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        m_aArgs.push_back(Win::FromUtf8(argv[i]));
    g_pTheApp = this;
    CreateServices();
}

CQuillmereApp::~CQuillmereApp()
{
    ReleaseComponents();
    if (m_pThreadManager)
        m_pThreadManager->StopAll(1000);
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
    m_pPluginManager = std::make_unique<CPluginManager>(this, Win::GetProgramFolder() + L"/Plugins");
    Trace("create single-instance resolver");
    m_pInstanceResolver = std::make_unique<CMultipleInstanceResolver>(this);
    m_pInstanceResolver->SetCommandLine(m_aArgs);
    m_pInstanceResolver->SetHandOverCheck([this] { return m_pMainWnd != nullptr; });
    m_pInstanceResolver->SetHandOverReceiver(
        [this](const QM::Instance::SHandOver& handOver)
        {
            if (!ReceiveHandedFiles(handOver.aFiles, handOver.nCodePage))
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        "The IDE closed before it could open " +
                                            std::to_string(handOver.aFiles.size()) + " handed-over file(s)");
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
    m_pControlService = new Controls::CControlService;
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
    Trace("create stop/close manager");
    m_pStopCloseManager = std::make_unique<QM::SDK::CStopCloseManager>();
    Trace("services created");
}

// Start-up ------------------------------------------------------------------------------------

bool CQuillmereApp::InitInstance()
{
    // Boxes that name no caption show the program's title, not its executable file's name.
    Win::SetMessageBoxAppName(kTitle);
    Trace("step 1: no system fault box");
    Trace("step 2: crash filter");
    InstallCrashHandlers();
    Trace("step 3: pure-call handler");
    try
    {
        return RunStartupSteps();
    }
    catch (const QM::SDK::CNoExistCommand&)
    {
        Win::MessageBox(nullptr, L"Application initializing failed", kTitle, Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
}

void CQuillmereApp::InstallCrashHandlers()
{
    // The report goes to the data folder's log, which follows portable mode.
    auto logPath = [this]
    {
        const std::wstring sFolder = GetDataFolder();
        try
        {
            Win::CreateFolder(sFolder, true);
        }
        catch (const std::exception&)
        {
            // The report is best effort: a folder that cannot be made loses it, not the start.
        }
        return sFolder + L"quillmere.log";
    };
    QM::Crash::SCrashSettings settings;
    settings.sLogPath = logPath();
    try
    {
        if (s_bCrashNotice)
            settings.aNoticeCommand = {Win::GetProgramPath(), Win::FromUtf8(kCrashNoticeArg)};
    }
    catch (const std::exception&)
    {
        // Without its own path the program cannot show the notice; the report is still written.
    }
    QM::Crash::InstallCrashHandlers(settings);
    // What a window's handler lets escape is reported and the loop goes on, as with the class
    // library: only a real crash reaches the handlers above.
    Win::SetHandlerErrorReporter(&ReportHandlerError);
    m_pRegistryManager->sigPortableModeChanged.connect([logPath](int)
                                                       { QM::Crash::SetCrashLogPath(logPath()); });
}

int CQuillmereApp::ShowCrashNotice(const std::vector<std::wstring>& aArgs)
{
    // Nobody can answer a box on a screen that does not exist (tests, servers).
    const char* pszPlatform = std::getenv("QT_QPA_PLATFORM");
    if (pszPlatform && (std::string(pszPlatform) == "offscreen" || std::string(pszPlatform) == "minimal"))
        return 0;
    Win::MessageBox(nullptr, L"CRASH\r\nUnhandled Exception", kTitle, Win::MB_OK | Win::MB_ICONERROR);
    if (aArgs.size() > 1 && !aArgs[1].empty())
        Win::MessageBox(nullptr, aArgs[1], kTitle, Win::MB_OK | Win::MB_ICONERROR);
    return 0;
}

bool CQuillmereApp::RunStartupSteps()
{
    Trace("step 4: settings store");
    // The start-up reads begin with the lists the store loads as it is initialised.
    m_pRegistryManager->SetStartupReads(true);
    m_pASManager->SetStartupReads(true);
    struct SStartupReads
    {
        CQMRegistryManager* pManager;
        QM::SDK::CASManager* pPreferences;
        ~SStartupReads()
        {
            pManager->SetStartupReads(false);
            pPreferences->SetStartupReads(false);
        }
    } startupReads{m_pRegistryManager.get(), m_pASManager.get()};
    m_pRegistryManager->Init(this, kRegistryRoot);
    Trace("step 5: saved layouts deleted");
    // Command storage and bar layouts are rebuilt on every run.
    m_pRegistryManager->DeleteSavedLayouts();
    Trace("step 6: class library set-up");
    Trace("step 7: document template");
    // The document manager comes with the first document template: text documents in child
    // frames with text views.
    m_pDocManager = std::make_unique<QM::SDK::CQMDocManager>(this);
    {
        auto pTemplate = std::make_unique<CQuillmereDocTemplate>(this, 129, CQuillmereDoc::RuntimeClass(this),
                                                                 CQuillmereView::RuntimeClass(this));
        m_aDocTemplates.push_back(std::move(pTemplate));
    }
    // After a crash the modified documents are kept beside their files.
    QM::Crash::AddBackupSource(m_pDocManager.get());
    // Links (a Ctrl+click on a quoted path) open files of the registered types here.
    m_pNavigatorDocuments = std::make_unique<CNavigatorDocuments>(this);
    SetNavigatorDocuments(m_pNavigatorDocuments.get());
    // Files named on the command line or handed over by a later start open through it.
    SetOpenDocument(
        [this](const std::wstring& sPath, int nCodePage)
        {
            m_pDocManager->OpenDocument(sPath, QM::Encoding::EncodingOfCodePage(m_pEncoding.get(), nCodePage),
                                        true);
        });
    Trace("step 8: translation component");
    if (auto pTranslation = CreateTranslationComponent())
        AddComponent(std::move(pTranslation));
    Trace("step 9: single instance");
    if (!ResolveSingleInstance())
        return false;
    Trace("step 10: portable save armed");
    m_pRegistryManager->ArmPortableSave();
    Trace("step 11: splash window");
    Trace("step 12: component libraries");
    for (const std::wstring& sModule : ModuleOrder())
    {
        if (sModule == kStdComponent || sModule == kFindReplComponent)
        {
            if (auto pBuiltIn = CreateBuiltInComponent(sModule))
                AddComponent(std::move(pBuiltIn));
        }
        else
            LoadModule(sModule);
    }
    Trace("step 13: modules loaded");
    sigModulesLoaded();
    Trace("step 14: plug-ins");
    LoadPlugins();
    Trace("step 15: resource images");
    m_pResources->LoadImages();
    Trace("step 16: kit managers");
    Trace("step 17: main frame");
    if (!CreateMainFrame())
        return false;
    // Watches what the document manager opens; every new view asks it for checks.
    m_pReopen->Init(m_pDocManager.get(), this);
    sigViewCreated.connect(99,
                           [this](QM::SDK::IView* pView)
                           {
                               if (m_pReopen)
                                   m_pReopen->OnViewCreated(pView);
                           });
    InitComponents();
    StartPlugins();
    if (!LoadMainFrame())
        return false;
    Trace("step 18: finish");
    Trace("finish: file associations");
    const CRegistryInitializer registration(m_pASManager.get(), m_pRegistryManager.get(),
                                            GetFileTypeExtensions(), m_pDesktopAssociations);
    Trace("finish: encodings");
    m_pEncoding->RegisterPreferences(this);
    // Every page is registered by now: the preferences dialog builds its page tree.
    m_pASManager->Init();
    Trace("finish: start-up files");
    OpenStartupFiles();
    if (m_pMainFrame)
    {
        Trace("finish: window prepared");
        m_pMainFrame->PrepareWindow();
        m_pMainFrame->ShowWindow(Win::SW_SHOW);
        Trace("finish: frame shown");
        m_pMainFrame->OnFrameShown();
        m_pMainFrame->UpdateWindow();
        Trace("finish: accelerators");
        // Key presses reach the commands from now on.
        m_pMainFrame->GetHotKeyManager()->RebuildAccelerators();
    }
    // From here on the files of later starts are opened here; those that came meanwhile waited.
    m_pInstanceResolver->StartReceiving();
    return true;
}

void CQuillmereApp::InitComponents()
{
    // Every component is stored before the first is initialised, so each may look up the others.
    const auto components = m_aComponents;
    for (const auto& pComponent : components)
        if (pComponent)
            pComponent->InitComponent(this);
}

void CQuillmereApp::LoadModule(const std::wstring& sFileName)
{
    Trace("load module");
    const std::wstring sPath = GetProgramFolder() + sFileName;
    if (!Win::FileExists(sPath))
        return;
    auto pLibrary = std::make_unique<Win::CLibrary>();
    if (!pLibrary->Open(sPath))
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "Cannot load " + Win::ToUtf8(sPath) + ": " + pLibrary->GetError());
        return;
    }
    auto pEntry = reinterpret_cast<GetModuleComponentFn>(pLibrary->GetSymbol("GetModuleComponent"));
    if (!pEntry)
        pEntry = reinterpret_cast<GetModuleComponentFn>(pLibrary->GetSymbol("_GetModuleComponent"));
    if (!pEntry)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, "No component entry in " + Win::ToUtf8(sPath));
        pLibrary->Close();
        return;
    }
    pLibrary->Detach(); // never unloaded
    {
        std::lock_guard lock(g_modulesMutex);
        g_aLoadedModules.push_back(sPath);
    }
    QM::SDK::IApplicationComponent* pComponent = pEntry();
    if (!pComponent)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "The component entry of " + Win::ToUtf8(sPath) + " gave nothing");
        return;
    }
    AddComponent(std::shared_ptr<QM::SDK::IApplicationComponent>(pComponent));
    Trace("module loaded");
}

std::shared_ptr<QM::SDK::IApplicationComponent> CQuillmereApp::CreateTranslationComponent()
{
    // Reads the language list and the chosen language's texts now: every caption made from
    // here on is translated.
    return std::make_shared<QM::Polyglot::CPolyglot>(this);
}

std::shared_ptr<QM::SDK::IApplicationComponent>
CQuillmereApp::CreateBuiltInComponent(const std::wstring& sName)
{
    if (sName == kStdComponent)
        return std::make_shared<CStdComponent>();
    return nullptr;
}

bool CQuillmereApp::ResolveSingleInstance()
{
    if (m_pInstanceResolver->Resolve())
        return true;
    m_bHandedOver = true;
    return false;
}

QM::SDK::IPathNavigator* CQuillmereApp::GetPathNavigator()
{
    return m_pPathNavigator;
}

void CQuillmereApp::SetNavigatorDocuments(QM::SDK::IPathNavigatorDocuments* pDocuments)
{
    if (m_pPathNavigator)
        m_pPathNavigator->SetDocuments(pDocuments);
}

void CQuillmereApp::SetOpenDocument(OpenDocumentFn fnOpen)
{
    m_fnOpenDocument = fnOpen;
    m_pInstanceResolver->SetOpenDocument(std::move(fnOpen));
}

bool CQuillmereApp::ReceiveHandedFiles(const std::vector<std::wstring>& aFiles, int nCodePage)
{
    if (!m_pMainWnd)
        return false;
    if (!m_pMainFrame || !m_pMainFrame->IsWindow())
    {
        CMultipleInstanceResolver::OpenFiles(aFiles, nCodePage, m_fnOpenDocument);
        return true;
    }
    // The frame opens them as it opens every file from outside: with the encoding of the code
    // page, else the one the recent-files list remembers for the path.
    CMainFrame::SHandedFiles files;
    files.nCodePage = nCodePage;
    files.aFiles = aFiles;
    m_pMainFrame->SendMessage(CMainFrame::kMsgOpenHandedFiles, 0,
                              Win::LPARAM(reinterpret_cast<std::intptr_t>(&files)));
    m_pMainFrame->BringToForeground();
    return true;
}

void CQuillmereApp::LoadPlugins()
{
    m_pPluginManager->LoadPlugins();
}

void CQuillmereApp::StartPlugins()
{
    m_pPluginManager->StartPlugins();
}

void CQuillmereApp::ShutDownPlugins()
{
    m_pPluginManager->ShutdownPlugins();
}

bool CQuillmereApp::CreateMainFrame()
{
    m_pFrameShutdown = std::make_unique<CAppFrameShutdown>(this);
    m_pMainFrame = std::make_unique<CMainFrame>(this, m_pFrameShutdown.get());
    // "Preferences..." joins the "&Tools" menu when the frame fills its menus.
    m_pASManager->ConnectMainMenu();
    // Handed-over and dropped files open in the encoding they were last opened with.
    m_pMainFrame->SetRecentFiles(
        [this]
        {
            std::vector<CMainFrame::SRecentCodePage> aFiles;
            QM::SDK::IRecentFilesManager* pRecent =
                m_pRegistryManager ? m_pRegistryManager->GetRecentFilesManager() : nullptr;
            if (pRecent)
                for (const QM::SDK::SRecentFileInfo& info : pRecent->GetRecentFiles())
                    aFiles.push_back({info.fileName, info.encoding});
            return aFiles;
        });
    return true;
}

bool CQuillmereApp::LoadMainFrame()
{
    // Nothing of the last run's layout is kept (start-up discards it), so every start puts the
    // frame where a new window belongs: in the middle of the screen the user is looking at.
    constexpr Win::SIZE kFrameSize{1000, 700};
    if (!m_pMainFrame ||
        !m_pMainFrame->LoadFrame(Win::CenterOnPointerScreen(kFrameSize), Win::WS_OVERLAPPEDWINDOW, kTitle))
        return false;
    m_pMainWnd = m_pMainFrame.get();
    if (auto* pApp = Win::CApp::Get())
        pApp->SetMainWnd(m_pMainWnd);
    // The components have filled the main menu; the bar shows it from now on.
    m_pMainFrame->GetDocumentMenu()->Rebuild();
    m_pMainWnd->ShowWindow(Win::SW_SHOW);
    return true;
}

void CQuillmereApp::OpenStartupFiles()
{
    // Files on the command line take the place of the last session, which stays stored for
    // a later start.
    if (!m_pInstanceResolver->GetCommandLine().aFiles.empty())
        m_pInstanceResolver->OpenCommandLineFiles();
    else if (m_pRestoreView)
        m_pRestoreView->RestoreSession(!m_aArgs.empty());
}

std::vector<std::vector<std::wstring>> CQuillmereApp::GetFileTypeExtensions()
{
    std::vector<std::vector<std::wstring>> aTypes;
    if (!m_pDocManager)
        return aTypes;
    for (QM::SDK::IFileType* pType : m_pDocManager->GetFileTypes())
    {
        if (!QM::Base::IsAlive(pType))
            continue;
        const std::vector<std::wstring>* pExtensions = pType->GetExtensions();
        aTypes.push_back(pExtensions ? *pExtensions : std::vector<std::wstring>());
    }
    return aTypes;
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
        // window shown, and keep a picture of that window.
        const std::wstring sReady = Win::FromUtf8(pszReady);
        const char* pszPicture = std::getenv("QM_TEST_SCREENSHOT");
        const std::wstring sPicture = pszPicture ? Win::FromUtf8(pszPicture) : std::wstring();
        auto pDone = std::make_shared<bool>(false);
        nReady = pApp->AddIdleHandler(
            [this, sReady, sPicture, pDone, pApp](long)
            {
                if (*pDone)
                    return false;
                *pDone = true;
                std::string sState = "ready\n";
                const Win::CWnd* pMain = pApp->GetMainWnd();
                if (pMain && pMain->IsWindowVisible())
                {
                    sState += "main window: " + Win::ToUtf8(pMain->GetWindowText()) + "\n";
                    if (!sPicture.empty())
                        Win::SaveWindowPicture(pMain, sPicture);
                }
                sState += DescribeOpenDocuments();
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
    const int nResult = pApp->Run();
    if (nReady != 0)
        pApp->RemoveIdleHandler(nReady);
    return nResult;
}

int CQuillmereApp::ExitInstance()
{
    Trace("exit step 1: application exit signal");
    sigAppExit();
    // Ended without the frame's close (a terminate signal, the session ending): the open files
    // are remembered all the same.
    if (!m_bSessionSaved)
    {
        CaptureSession();
        SaveSession();
    }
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

void CQuillmereApp::StopThreads()
{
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
    if (InitInstance())
        nResult = Run();
    else if (m_bHandedOver)
        nResult = 0; // this start did its work: the running instance has the files
    const int nExit = ExitInstance();
    return nResult != 0 ? nResult : nExit;
}

// IApplication --------------------------------------------------------------------------------------

std::vector<std::wstring> CQuillmereApp::GetPlugins()
{
    return m_pPluginManager ? m_pPluginManager->GetPluginNames() : std::vector<std::wstring>{};
}

std::wstring CQuillmereApp::GetDataFolder()
{
    if (m_pRegistryManager && m_pRegistryManager->IsPortableMode())
        return GetProgramFolder() + L"Data/";
    return Win::EnsureUserDataFolder() + L"/";
}

QM::SDK::IQMRegistryManager* CQuillmereApp::GetRegistryManager()
{
    return m_pRegistryManager.get();
}

QM::SDK::IDocManager* CQuillmereApp::GetDocManager()
{
    return m_pDocManager.get();
}

QM::Encoding::IEncoding* CQuillmereApp::GetEncoding()
{
    return m_pEncoding.get();
}

QM::SDK::IASManager* CQuillmereApp::GetASManager()
{
    return m_pASManager.get();
}

QM::SDK::IThreadManager* CQuillmereApp::GetThreadManager()
{
    return m_pThreadManager.get();
}

QM::SDK::IStopCloseManager* CQuillmereApp::GetStopCloseManager()
{
    return m_pStopCloseManager.get();
}

std::wstring CQuillmereApp::GetProgramFolder()
{
    return Win::GetProgramFolder() + L"/";
}

QM::SDK::IMainFrame* CQuillmereApp::GetMainFrame()
{
    QM::SDK::IMainFrame* pFrame = m_pMainFrame.get();
    QM_CHECK_ALIVE(pFrame);
    return pFrame;
}

QM::SDK::IPropertyBar* CQuillmereApp::GetPropertyBar()
{
    auto* pBars = dynamic_cast<CDocBarManager*>(GetMainFrame()->GetDocBarManager());
    auto* pBar = pBars ? dynamic_cast<QM::SDK::IPropertyBar*>(pBars->GetPropertyBarWnd()) : nullptr;
    if (!pBar)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return pBar;
}

namespace
{

std::wstring ProfileKey(const std::wstring& sSection)
{
    return std::wstring(CQuillmereApp::kRegistryRoot) + sSection;
}

} // namespace

void CQuillmereApp::WriteProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                       const std::wstring& sValue)
{
    try
    {
        Win::CRegKey key;
        if (key.Create(Win::HKEY_CURRENT_USER, ProfileKey(sSection)) && key.SetString(sEntry, sValue))
            return;
    }
    catch (const Win::CSystemError&)
    {
    }
    throw QM::Base::CWorkError(std::wstring(L"Cant't write to register!"), __LINE__, __FILE__);
}

std::wstring CQuillmereApp::GetProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                             const std::wstring& sDefault)
{
    try
    {
        Win::CRegKey key;
        if (key.Open(Win::HKEY_CURRENT_USER, ProfileKey(sSection)))
            if (auto value = key.QueryString(sEntry))
                return *value;
    }
    catch (const Win::CSystemError&)
    {
    }
    return sDefault;
}

void CQuillmereApp::WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nValue)
{
    try
    {
        Win::CRegKey key;
        if (key.Create(Win::HKEY_CURRENT_USER, ProfileKey(sSection)) &&
            key.SetDWORD(sEntry, Win::DWORD(nValue)))
            return;
    }
    catch (const Win::CSystemError&)
    {
    }
    throw QM::Base::CWorkError(std::wstring(L"Cant't write to register!"), __LINE__, __FILE__);
}

int CQuillmereApp::GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nDefault)
{
    try
    {
        Win::CRegKey key;
        if (key.Open(Win::HKEY_CURRENT_USER, ProfileKey(sSection)))
            if (auto value = key.QueryDWORD(sEntry))
                return int(*value);
    }
    catch (const Win::CSystemError&)
    {
    }
    return nDefault;
}

bool CQuillmereApp::HasActiveDocumentWindow() const
{
    if (!m_pMainWnd || !m_pMainFrame || !m_pMainFrame->IsWindow())
        return false;
    Kit::CMDIChildWnd* pChild = m_pMainFrame->ActiveChild();
    if (!pChild || !pChild->IsWindow())
        return false;
    // Only a host child frame has a view of ours; any other window is one (GetActiveView
    // reports it as a view that is not alive).
    auto* pHostFrame = dynamic_cast<QM::SDK::IChildFrame*>(pChild);
    return !pHostFrame || (!pChild->IsHidden() && pHostFrame->GetActiveView());
}

QM::SDK::IView* CQuillmereApp::GetActiveView()
{
    if (!HasActiveDocumentWindow())
        throw QM::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
    auto* pHostFrame = dynamic_cast<QM::SDK::IChildFrame*>(m_pMainFrame->ActiveChild());
    QM::SDK::IView* pView = pHostFrame ? pHostFrame->GetActiveView() : nullptr;
    QM_CHECK_ALIVE(pView);
    return pView;
}

QM::Editor::IViewEdit* CQuillmereApp::GetActiveViewEdit()
{
    QM::SDK::IDocManager* pManager = GetDocManager();
    if (!pManager)
        throw QM::SDK::CNoSuchActiveViewEditException();
    // The commands ask this each time their buttons are updated, mostly with no document
    // open: that answer is given here at once rather than through the manager's search for an
    // active view, which fails by a second exception.
    if (!HasActiveDocumentWindow())
        throw QM::SDK::CNoSuchDocumentException(L"current doc", __LINE__, __FILE__);
    // The manager's own exception for a missing active document passes through.
    QM::SDK::IDocument* pDocument = pManager->GetActiveDocument();
    QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    if (!pView)
        throw QM::SDK::CNoSuchActiveViewEditException();
    return pView->GetViewEdit();
}

QM::Editor::IViewEdit* CQuillmereApp::FindActiveViewEdit()
{
    auto* pView = dynamic_cast<QM::SDK::IStandartView*>(GetActiveView());
    return pView ? pView->GetViewEdit() : nullptr;
}

Win::CDocTemplate* CQuillmereApp::CreateDocTemplate(const std::wstring& sName, Win::CRuntimeClass* pDocClass,
                                                    Win::CRuntimeClass* pViewClass)
{
    auto* pTemplate = new CQuillmereDocTemplate(this, 129, pDocClass, pViewClass);
    pTemplate->SetDocStrings(sName);
    AddDocTemplate(pTemplate);
    return pTemplate;
}

void CQuillmereApp::AddDocTemplate(Win::CDocTemplate* pTemplate)
{
    if (!pTemplate)
        return;
    for (const auto& p : m_aDocTemplates)
        if (p.get() == pTemplate)
            return;
    m_aDocTemplates.emplace_back(pTemplate);
}

Win::POSITION CQuillmereApp::GetFirstDocTemplatePosition()
{
    return m_aDocTemplates.empty() ? nullptr : Win::PositionOfIndex(0);
}

QM::SDK::IDocTemplate* CQuillmereApp::GetNextDocTemplate(Win::POSITION& pos)
{
    const std::size_t n = Win::IndexOfPosition(pos);
    if (n >= m_aDocTemplates.size())
    {
        pos = nullptr;
        return nullptr;
    }
    pos = n + 1 < m_aDocTemplates.size() ? Win::PositionOfIndex(n + 1) : nullptr;
    return dynamic_cast<QM::SDK::IDocTemplate*>(m_aDocTemplates[n].get());
}

void CQuillmereApp::CloseAllDocuments()
{
    for (const auto& pTemplate : m_aDocTemplates)
        if (auto* pDocTemplate = dynamic_cast<QM::SDK::IDocTemplate*>(pTemplate.get()))
        {
            try
            {
                pDocTemplate->CloseAllDocuments(true);
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        std::string("Closing documents failed: ") + e.what());
            }
        }
}

QM::SDK::IPlugin* CQuillmereApp::GetPlugin(const std::wstring& sName)
{
    return m_pPluginManager ? m_pPluginManager->FindPlugin(sName) : nullptr;
}

void CQuillmereApp::RedrawAllChildren()
{
    if (!m_pMainFrame || !m_pMainFrame->IsWindow())
        return;
    Kit::CMDIChildWnd* pActive = m_pMainFrame->ActiveChild();
    if (!pActive)
        return;
    // Document tabs have no stacking order: the active window first, then every other one.
    std::vector<Kit::CMDIChildWnd*> aChildren{pActive};
    for (Kit::CMDIChildWnd* pChild : m_pMainFrame->GetChildFrames())
        if (pChild != pActive)
            aChildren.push_back(pChild);
    for (Kit::CMDIChildWnd* pChild : aChildren)
    {
        pChild->Invalidate(true);
        pChild->UpdateWindow();
    }
}

std::string CQuillmereApp::DescribeOpenDocuments()
{
    std::string sState;
    QM::SDK::IDocManager* pManager = GetDocManager();
    if (!pManager)
        return sState;
    for (const std::wstring& sPath : pManager->GetDocumentPaths())
    {
        try
        {
            QM::SDK::IStandartDocument* pDocument = pManager->FindStandartDocument(sPath);
            if (!pDocument)
                continue;
            const QM::Base::CTextPoint caret = pDocument->GetActiveView()
                                                   ->GetViewEdit()
                                                   ->GetTextProcessor()
                                                   ->GetSelection()
                                                   ->GetSel()
                                                   .begin.GetDocPos()
                                                   .GetPos();
            sState += "document: " + Win::ToUtf8(sPath) + " | code page " +
                      std::to_string(pDocument->GetEncoding()->GetCodePage()) + " | caret " +
                      std::to_string(caret.x) + "," + std::to_string(caret.y) + "\n";
        }
        catch (const std::exception&)
        {
            // A document without a text view says nothing.
        }
    }
    return sState;
}

void CQuillmereApp::CaptureSession()
{
    if (m_pRestoreView)
        m_pRestoreView->CollectState();
}

void CQuillmereApp::SaveSession()
{
    if (!m_pRestoreView)
        return;
    m_pRestoreView->SaveSession();
    m_bSessionSaved = true;
}

void CQuillmereApp::WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer)
{
    QM::Crash::WriteCrashDump(sPath, pBuffer);
}

bool CQuillmereApp::AddCrashBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    return QM::Crash::AddBackupSource(pSource);
}

void CQuillmereApp::RemoveCrashBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    QM::Crash::RemoveBackupSource(pSource);
}
