// The application's start-up: the steps of InitInstance in order, the component libraries and
// plug-ins it loads, and the main frame it makes.
#include "Quillmere/App/QuillmereApp.h"

#include "Lib/localserver/LocalPhpServer.h"

#include "Quillmere/App/HandlerErrors.h"
#include "Quillmere/App/NavigatorDocuments.h"

#include "Interface/Encoding/IEncoding.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Lib/navigator/PathNavigator.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Associations/RegistryInitializer.h"
#include "Quillmere/Associations/ResourceManager.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/SplashWindow/SplashDlg.h"
#include "Quillmere/Components/StdComponent/StdComponent.h"
#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/DocManager/DocManager.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Instance/MultipleInstanceResolver.h"
#include "Quillmere/Plugins/PluginManager.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Recent/RecentFilesManager.h"
#include "Quillmere/Session/RestoreView.h"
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
#include "Win/Gui/Screen.h"
#include "Win/Gui/Wnd.h"
#include "Win/Heap.h"
#include "Win/Library.h"
#include "Win/Registry.h"
#include "Win/Thread.h"

#include <mutex>

namespace
{

// Component libraries stay loaded until the process ends: objects, strings and callbacks that
// came from them must stay valid through the whole shut-down.
std::mutex g_modulesMutex;
std::vector<std::wstring> g_aLoadedModules;

using GetModuleComponentFn = QM::SDK::IApplicationComponent* (*)();

const wchar_t* const kStdComponent = L"CStdComponent";
const wchar_t* const kFindReplComponent = L"CFindReplCmp";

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
    // The local PHP servers the preview and "View In Browser" share, one per folder; they end
    // with the components at the program's end.
    AddComponent(std::make_shared<QM::Base::CLocalPhpServersComponent>());
    Trace("step 9: single instance");
    if (!ResolveSingleInstance())
        return false;
    Trace("step 10: portable save armed");
    m_pRegistryManager->ArmPortableSave();
    Trace("step 11: splash window");
    // Above the other windows while the libraries, plug-ins and the main frame load; it goes
    // when this routine returns, whichever way.
    CSplashDlg splash;
    splash.Show();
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
    ConnectProjectTitle();
    StartPlugins();
    if (!LoadMainFrame())
        return false;
    TakeFinderController();
    Trace("step 18: finish");
    Trace("finish: file associations");
    const CRegistryInitializer registration(m_pASManager.get(), m_pRegistryManager.get(), GetFileTypeExtensions());
    StartDesktopRegistration(registration.GetExtensions());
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
    m_pRSSReader->StartNewsThreadAfterFirstPicture();
    return true;
}

void CQuillmereApp::StartDesktopRegistration(std::vector<std::wstring> aExtensions)
{
    // The desktop's files are written after the window is shown and off the user-interface thread:
    // a first start registers the project files' own type, which runs the desktop's MIME tool.
    auto fnStart = [this, aExtensions = std::move(aExtensions)]
    {
        QM::SDK::IQMRegistryManager* pStore = m_pRegistryManager.get();
        QM::SDK::IAssociationHandler* pDesktop = m_pDesktopAssociations;
        try
        {
            m_pDesktopRegistration = std::make_unique<Win::CThread>(
                [pStore, pDesktop, aExtensions](const Win::CStopFlag& stop) -> unsigned
                {
                    if (!stop.IsSet())
                        CRegistryInitializer::RegisterWithDesktop(pStore, aExtensions, pDesktop);
                    // The next thread takes this thread's heap as it is left, its freed pages still held.
                    Win::ReturnFreedMemory();
                    return 0;
                },
                Win::EThreadPriority::BelowNormal, "desktop registration");
            m_pDesktopRegistration->Resume();
        }
        catch (const std::exception& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    std::string("Cannot register the program with the desktop: ") + e.what());
        }
    };
    Win::CApp* pApp = Win::CApp::Get();
    if (!pApp)
    {
        fnStart();
        return;
    }
    m_nDesktopRegistrationIdle = pApp->AddIdleHandler(
        [this, pApp, fnStart](long)
        {
            // Its thread's start and its reading compete with the first picture.
            if (!pApp->IsMainWindowPainted())
                return false;
            pApp->RemoveIdleHandler(m_nDesktopRegistrationIdle);
            m_nDesktopRegistrationIdle = 0;
            if (!m_pDesktopRegistration)
                fnStart();
            return false;
        });
}

void CQuillmereApp::InitComponents()
{
    // Every component is stored before the first is initialised, so each may look up the others.
    const auto components = m_aComponents;
    for (const auto& pComponent : components)
        if (pComponent)
            pComponent->InitComponent(this);
}

void CQuillmereApp::ConnectProjectTitle()
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(this);
    if (!pProject || !m_pMainFrame)
        return;
    m_pMainFrame->SetProjectSource(
        [pProject]
        {
            CMainFrame::SProjectInfo info;
            if (pProject->IsOpened())
                info = {pProject->GetProjectName(), pProject->GetProjectFolder()};
            return info;
        });
    m_aProjectConnections.emplace_back(pProject->sigProjectOpened.connect(
        [this](QM::Projectory::IProjectory*)
        {
            if (m_pMainFrame)
                m_pMainFrame->UpdateFrameTitle();
        }));
    m_aProjectConnections.emplace_back(pProject->sigProjectClosed.connect(
        [this](QM::Projectory::IProjectory*)
        {
            if (m_pMainFrame)
                m_pMainFrame->OnProjectClosed();
        }));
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
    if (sName == kFindReplComponent)
        return std::make_shared<QM::Find::CFindReplCmp>();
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
    // The plug-ins beside the program folder the application answers, where they find their
    // data: a host run over another program folder loads that folder's plug-ins, not those
    // beside the executable (the folder is known only now, the object being whole).
    m_pPluginManager = std::make_unique<CPluginManager>(this, Win::GetPluginFolder(GetProgramFolder()), true);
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
    // The plug-ins have registered their feeds; the news commands join the menu as it fills.
    m_pRSSReader->ConnectMenu();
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
    // A first start (or one whose stored layout no longer fits) puts the frame where a new
    // window belongs: in the middle of the screen the user is looking at. The toolbars are built
    // afresh (start-up discards their layouts); the bars and the frame go where the last run
    // left them.
    constexpr Win::SIZE kFrameSize{1000, 700};
    if (!m_pMainFrame ||
        !m_pMainFrame->LoadFrame(Win::CenterOnPointerScreen(kFrameSize), Win::WS_OVERLAPPEDWINDOW, kTitle))
        return false;
    m_pMainWnd = m_pMainFrame.get();
    if (auto* pApp = Win::CApp::Get())
        pApp->SetMainWnd(m_pMainWnd);
    // The components have filled the main menu; the bar shows it from now on.
    m_pMainFrame->GetDocumentMenu()->Rebuild();
    CDocBarManager* pBars = m_pMainFrame->GetBarManager();
    pBars->LoadLayout();
    m_pMainWnd->ShowWindow(Win::SW_SHOW);
    // From now on every change of the layout is written as it happens: a crash keeps it.
    pBars->KeepLayout(true);
    return true;
}

void CQuillmereApp::TakeFinderController()
{
    // The controller answers other components from now on: the find window exists.
    for (const ComponentPtr& pComponent : GetComponents(kFindReplComponent))
        if (auto* pFind = dynamic_cast<QM::Find::CFindReplCmp*>(pComponent.get()))
        {
            m_pFinderController = pFind->GetFinderController();
            return;
        }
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
