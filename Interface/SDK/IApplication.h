#pragma once
// The application: the service locator of the whole system. Every component
// library and plug-in receives it and reaches everything else through it.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/Component.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Win
{
class CRuntimeClass;
class CDocTemplate;
struct SPosition;
using POSITION = SPosition*;
} // namespace Win

namespace QM::Encoding
{
class IEncoding;
}
namespace QM::Editor
{
class IViewEdit;
class IDocBuffer;
} // namespace QM::Editor
namespace Controls
{
class IControlService;
}

namespace QM::SDK
{

class IQMRegistryManager;
class IMainFrame;
class IPropertyBar;
class IASManager;
class IDocManager;
class IWatchCtrl;
class IView;
class IDocument;
class IChildFrame;
class IResourceManager;
class IThreadManager;
class IDocTemplate;
class IReopenManager;
class IPathNavigator;
class IPlugin;
class IRSSReader;
class IFinderController;
class IStopCloseManager;
class ICrashBackupSource;

class IApplication : public IComponentsStorage1<IApplication>, public QM::Base::IBase
{
public:
    // Signals, handled on the user-interface thread in connection order within a group.
    boost::signals2::signal<void(IDocument*, int)> sigDocumentOpened;
    boost::signals2::signal<void(IDocument*, int)> sigDocumentReady;
    boost::signals2::signal<void(std::wstring)> sigFileOpening;
    boost::signals2::signal<void(IView*)> sigViewCreated;
    boost::signals2::signal<void()> sigAppExit;
    boost::signals2::signal<void()> sigModulesLoaded;
    boost::signals2::signal<void(IChildFrame*, IDocument*)> sigChildFrameCreated;
    boost::signals2::signal<void(IChildFrame*, IDocument*)> sigChildFrameCreating;

    // The component storage's four operations come first (IComponentsStorage1).

    virtual std::vector<std::wstring> GetPlugins() = 0;
    // The data folder ("Data/" beside the program in portable mode, else the per-user folder),
    // ending with a separator.
    virtual std::wstring GetDataFolder() = 0;
    // The program's folder, ending with a separator.
    virtual std::wstring GetProgramFolder() = 0;
    virtual IQMRegistryManager* GetRegistryManager() = 0;
    // CAccessViolation before the main frame exists.
    virtual IMainFrame* GetMainFrame() = 0;
    virtual IPropertyBar* GetPropertyBar() = 0;
    virtual IASManager* GetASManager() = 0;
    // Null before the document manager exists.
    virtual IDocManager* GetDocManager() = 0;
    virtual IWatchCtrl* GetWatchCtrl() = 0;
    virtual void SetWatchCtrl(IWatchCtrl* pWatchCtrl) = 0;
    virtual QM::Encoding::IEncoding* GetEncoding() = 0;
    // CWorkError "Cant't write to register!" when the write fails.
    virtual void WriteProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                    const std::wstring& sValue) = 0;
    virtual std::wstring GetProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                          const std::wstring& sDefault) = 0;
    virtual void WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nValue) = 0;
    virtual int GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nDefault) = 0;
    // CWorkError "No active view" when there is none.
    virtual IView* GetActiveView() = 0;
    // CNoSuchActiveViewEditException when there is no active document or it has no edit view.
    virtual QM::Editor::IViewEdit* GetActiveViewEdit() = 0;
    virtual QM::Editor::IViewEdit* FindActiveViewEdit() = 0;
    virtual IResourceManager* GetResourceManager() = 0;
    virtual IThreadManager* GetThreadManager() = 0;
    virtual Win::CDocTemplate* CreateDocTemplate(const std::wstring& sName, Win::CRuntimeClass* pDocClass,
                                                 Win::CRuntimeClass* pViewClass) = 0;
    virtual void AddDocTemplate(Win::CDocTemplate* pTemplate) = 0;
    virtual Win::POSITION GetFirstDocTemplatePosition() = 0;
    virtual IDocTemplate* GetNextDocTemplate(Win::POSITION& pos) = 0;
    virtual IReopenManager* GetReopenManager() = 0;
    virtual IPathNavigator* GetPathNavigator() = 0;
    virtual IPlugin* GetPlugin(const std::wstring& sName) = 0;
    virtual IRSSReader* GetRSSReader() = 0;
    virtual Controls::IControlService* GetControlService() = 0;
    virtual void RedrawAllChildren() = 0;
    virtual IFinderController* GetFinderController() = 0;
    virtual void SaveSession() = 0;
    virtual IStopCloseManager* GetStopCloseManager() = 0;
    // A place kept free in the order of the operations; nothing calls it and it does nothing.
    virtual void Reserved37() {}
    virtual void WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer) = 0;
    // What a crash must not lose (ICrashBackup.h), kept until removed; false when the host keeps
    // nothing after a crash.
    virtual bool AddCrashBackupSource(ICrashBackupSource*) { return false; }
    virtual void RemoveCrashBackupSource(ICrashBackupSource*) {}

protected:
    ~IApplication() override = default;
};

using IApplicationComponent = IComponent1<IApplication>;

// Thrown when a command or service is used before it exists.
class CNoExistCommand : public QM::Base::CCriticalError
{
public:
    CNoExistCommand(const std::wstring& sName, int nLine, const std::string& sFile)
        : QM::Base::CCriticalError(L"No such command: " + sName, nLine, sFile)
    {
    }
};

// There is no active document with an edit view. Carries no data.
class CNoSuchActiveViewEditException
{
};

} // namespace QM::SDK
