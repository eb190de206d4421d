#pragma once
// The host's one application object: it owns the host's services, is the
// application's component storage, and runs start-up and shut-down.

#include "Interface/SDK/IApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CThread;
class CWnd;
}
class CQMRegistryManager;
class CReopenManager;
class CResourceManager;
class CMainFrame;
class CMultipleInstanceResolver;
class CNavigatorDocuments;
class CPluginManager;
class CRestoreView;
namespace QM::News
{
class CRSSReader;
}
namespace QM::SDK
{
class CThreadManager;
class CStopCloseManager;
class CPathNavigator;
class IPathNavigatorDocuments;
} // namespace QM::SDK
class IFrameShutdown;
namespace QM::SDK
{
class IAssociationHandler;
}
namespace QM::SDK
{
class CASManager;
class CQMDocManager;
} // namespace QM::SDK
namespace QM::Encoding
{
class CEncoding;
}

class CQuillmereApp : public QM::SDK::CStorageImpl<QM::SDK::IApplication>
{
public:
    static constexpr const wchar_t* kVersion = L"5.10.1";
    static constexpr const wchar_t* kTitle = L"Quillmere";
    static constexpr const wchar_t* kRegistryRoot = L"Software\\QmStudio\\Quillmere\\";

    // The component libraries and built-in components, in the order they are added.
    static const std::vector<std::wstring>& ModuleOrder();

    CQuillmereApp(int argc, char** argv);
    ~CQuillmereApp() override;

    // The one application object of the process (null when there is none).
    static CQuillmereApp* GetTheApp();

    // The argument that makes the program show the crash notice instead of
    // starting: a crashed instance starts it as "--crash-notice <log> [message]".
    static constexpr const char* kCrashNoticeArg = "--crash-notice";
    // Shows "CRASH / Unhandled Exception" and the exception's message when
    // there is one; aArgs are the arguments after kCrashNoticeArg.
    static int ShowCrashNotice(const std::vector<std::wstring>& aArgs);
    // Only the program itself can show the notice (a test program that hosts
    // the application would run its tests instead): its main function says so.
    static void EnableCrashNotice() { s_bCrashNotice = true; }

    // Start-up; false ends the program (after ExitInstance).
    virtual bool InitInstance();
    // The message loop, until the main window goes or the process is asked to end.
    virtual int Run();
    virtual int ExitInstance();
    // InitInstance, then Run when it succeeded, then ExitInstance: the program's whole life.
    int Main();

    const std::vector<std::wstring>& GetCommandLine() const { return m_aArgs; }

    // How the command line's files and the files a later start hands over are opened: one file
    // with a code page (QM::Encoding::kNoCodePage: detect it), raising a QM::Base::CException when it cannot
    // be opened. The document manager provides it; until then nothing is opened.
    using OpenDocumentFn = std::function<void(const std::wstring& sPath, int nCodePage)>;
    void SetOpenDocument(OpenDocumentFn fnOpen);
    // What the path navigator opens links through (the document manager provides it; not owned).
    void SetNavigatorDocuments(QM::SDK::IPathNavigatorDocuments* pDocuments);

    // IBase
    void Release() override {} // the application is owned by the program's main function

    // IApplication
    std::vector<std::wstring> GetPlugins() override;
    std::wstring GetDataFolder() override;
    std::wstring GetProgramFolder() override;
    QM::SDK::IQMRegistryManager* GetRegistryManager() override;
    QM::SDK::IMainFrame* GetMainFrame() override;
    QM::SDK::IPropertyBar* GetPropertyBar() override;
    QM::SDK::IASManager* GetASManager() override;
    QM::SDK::IDocManager* GetDocManager() override;
    QM::SDK::IWatchCtrl* GetWatchCtrl() override { return m_pWatchCtrl; }
    void SetWatchCtrl(QM::SDK::IWatchCtrl* pWatchCtrl) override { m_pWatchCtrl = pWatchCtrl; }
    QM::Encoding::IEncoding* GetEncoding() override;
    void WriteProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                            const std::wstring& sValue) override;
    std::wstring GetProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                  const std::wstring& sDefault) override;
    void WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nValue) override;
    int GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nDefault) override;
    QM::SDK::IView* GetActiveView() override;
    QM::Editor::IViewEdit* GetActiveViewEdit() override;
    QM::Editor::IViewEdit* FindActiveViewEdit() override;
    QM::SDK::IResourceManager* GetResourceManager() override { return m_pResourceManager; }
    QM::SDK::IThreadManager* GetThreadManager() override;
    Win::CDocTemplate* CreateDocTemplate(const std::wstring& sName, Win::CRuntimeClass* pDocClass,
                                         Win::CRuntimeClass* pViewClass) override;
    void AddDocTemplate(Win::CDocTemplate* pTemplate) override;
    Win::POSITION GetFirstDocTemplatePosition() override;
    QM::SDK::IDocTemplate* GetNextDocTemplate(Win::POSITION& pos) override;
    QM::SDK::IReopenManager* GetReopenManager() override { return m_pReopenManager; }
    QM::SDK::IPathNavigator* GetPathNavigator() override;
    // The plug-in manager of the start (null before the plug-ins' step).
    CPluginManager* GetPluginManager() const { return m_pPluginManager.get(); }
    QM::SDK::IPlugin* GetPlugin(const std::wstring& sName) override;
    QM::SDK::IRSSReader* GetRSSReader() override;
    Controls::IControlService* GetControlService() override { return m_pControlService; }
    void RedrawAllChildren() override;
    QM::SDK::IFinderController* GetFinderController() override { return m_pFinderController; }
    void SaveSession() override;
    // The open documents as the close found them, before they are closed (CRestoreView).
    void CaptureSession();
    // One line per open text document (path, code page, caret), for the ready file of tests.
    std::string DescribeOpenDocuments();
    // The frame's outer rectangle and each docking bar's state and window rectangle (screen
    // coordinates), a line each, for the ready report.
    std::string DescribeWindowLayout();
    QM::SDK::IStopCloseManager* GetStopCloseManager() override;
    void WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer) override;
    bool AddCrashBackupSource(QM::SDK::ICrashBackupSource* pSource) override;
    void RemoveCrashBackupSource(QM::SDK::ICrashBackupSource* pSource) override;

protected:
    // Every step of construction, start-up and shut-down is announced here first. The host
    // touches its log file, so the data folder and the log exist from the first moment.
    virtual void Trace(const char* szStep);

    // The parts start-up hands work to. Each returns what it made, or nothing when that part
    // of the program is not there; start-up goes on without it.
    virtual std::shared_ptr<QM::SDK::IApplicationComponent> CreateTranslationComponent();
    virtual std::shared_ptr<QM::SDK::IApplicationComponent> CreateBuiltInComponent(const std::wstring& sName);
    // False when the files went to a running instance (or could not reach it): this one ends.
    virtual bool ResolveSingleInstance();
    virtual void LoadPlugins();
    virtual void StartPlugins();
    virtual void ShutDownPlugins();
    // Makes the main frame object (start-up step 17, before the components initialise).
    virtual bool CreateMainFrame();
    // Creates and shows the main frame's window.
    virtual bool LoadMainFrame();
    // Keeps the find component's controller, which GetFinderController hands out from then on.
    void TakeFinderController();
    // The command line's files (the files of the last session once the restore service is here).
    virtual void OpenStartupFiles();
    // Takes the files a later start of the program handed over; false while there is no main
    // window to show them in.
    virtual bool ReceiveHandedFiles(const std::vector<std::wstring>& aFiles, int nCodePage);
    // The extensions of every registered file type, in the order of the types,
    // for the file associations made at the end of start-up.
    virtual std::vector<std::vector<std::wstring>> GetFileTypeExtensions();

    // Loads one component library from the program folder and stores its component.
    void LoadModule(const std::wstring& sFileName);
    void InitComponents();
    // The frame's title follows the project of the project manager, when one is loaded.
    void ConnectProjectTitle();

    Win::CWnd* m_pMainWnd = nullptr;

private:
    // A document window is active and shown (a host child frame with a view, or any other
    // child window).
    bool HasActiveDocumentWindow() const;
    void CreateServices();
    // Closes every document of every template, for real and without questions.
    void CloseAllDocuments();
    void InstallCrashHandlers();
    bool RunStartupSteps();
    void StopThreads();
    void DeleteServices();
    // Registers the program with the desktop on a worker thread, started when the loop first
    // waits with the window shown.
    void StartDesktopRegistration(std::vector<std::wstring> aExtensions);

    std::vector<std::wstring> m_aArgs;
    std::wstring m_sTraceLog; // the log Trace last made sure of; empty before the first step
    // Start-up ended because the command line went to the running instance.
    bool m_bHandedOver = false;
    OpenDocumentFn m_fnOpenDocument;
    static inline bool s_bCrashNotice = false;

    // Services, in the order the application creates them.
    std::unique_ptr<QM::SDK::CASManager> m_pASManager;
    QM::SDK::IReopenManager* m_pReopenManager = nullptr;
    std::unique_ptr<CReopenManager> m_pReopen;
    std::unique_ptr<QM::Encoding::CEncoding> m_pEncoding;
    QM::SDK::IResourceManager* m_pResourceManager = nullptr;
    std::unique_ptr<CMultipleInstanceResolver> m_pInstanceResolver;
    std::unique_ptr<CRestoreView> m_pRestoreView;
    bool m_bSessionSaved = false;
    std::unique_ptr<CResourceManager> m_pResources;
    std::unique_ptr<QM::SDK::CThreadManager> m_pThreadManager;
    Controls::IControlService* m_pControlService = nullptr;
    QM::SDK::CPathNavigator* m_pPathNavigator = nullptr; // releases itself
    std::unique_ptr<CNavigatorDocuments> m_pNavigatorDocuments;
    std::unique_ptr<CQMRegistryManager> m_pRegistryManager;
    QM::SDK::IAssociationHandler* m_pDesktopAssociations = nullptr; // owned by the settings store
    // The desktop registration's thread; joined before the settings store goes.
    std::unique_ptr<Win::CThread> m_pDesktopRegistration;
    int m_nDesktopRegistrationIdle = 0;
    std::unique_ptr<QM::News::CRSSReader> m_pRSSReader;
    std::unique_ptr<QM::SDK::CStopCloseManager> m_pStopCloseManager;
    std::unique_ptr<QM::SDK::CQMDocManager> m_pDocManager;
    QM::SDK::IFinderController* m_pFinderController = nullptr;
    QM::SDK::IWatchCtrl* m_pWatchCtrl = nullptr;
    std::unique_ptr<CPluginManager> m_pPluginManager;
    std::unique_ptr<IFrameShutdown> m_pFrameShutdown;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    // The frame whose tab strips wait for the last slice of handed-over files, or null.
    CMainFrame* m_pHandOverBatch = nullptr;
    // Whether the state file a test asked for (QM_TEST_READY_FILE) is to be written at the
    // next idle turn.
    bool m_bReadyStateDue = false;
    std::vector<boost::signals2::scoped_connection> m_aProjectConnections;
    // The document templates, the main one first; owned here.
    std::vector<std::unique_ptr<Win::CDocTemplate>> m_aDocTemplates;
};
