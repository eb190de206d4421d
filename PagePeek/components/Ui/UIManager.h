#pragma once
// The keeper of the frame storages: one per document frame that has been activated, made
// current with every activation and destroyed with its frame. It also keeps the host's
// multi-commands that the frames' toolbar buttons share, one per command identifier.
// User-interface thread only.

#include "Interface/PagePeek/IUIManager.h"
#include "Interface/SDK/ICommand.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class ICommandsStorage;
class IDocument;
class IMultiCommandManager;
} // namespace QM::SDK

namespace QM::Base
{
class CLocalPhpServers;
class ILocalPhpServers;
} // namespace QM::Base

namespace QM::PagePeek
{

class CFrameStorage;
class CPreviewDocument;
class CWebBrowserComponent;

// What a multi-command is made of.
struct SMultiCommandInfo
{
    std::wstring m_sCommandName;
    int m_nCommandId = 0;
    std::wstring m_sCaption;
    std::vector<QM::SDK::SHotKey> m_vHotKeys;
};

class CUIManager : public IUIManager
{
public:
    static constexpr const char* kSource = "components\\Ui\\UIManager";

    CUIManager(QM::SDK::IApplication* pApp, CWebBrowserComponent* pComponent);
    ~CUIManager() override;
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    IFrameStorage* GetCurrentFrameStorage() override;
    IFrameStorage* FindFrameStorageOf(QM::SDK::IDocument* pDocument) override;
    CFrameStorage* GetCurrentFrameStorageImpl() const { return m_pCurrentFrameStorage; }
    // CCriticalError "Empty  Current Frame Storage!" without a current frame storage.
    CPreviewDocument* GetCurrentPreviewDocument();

    // Makes the frame current, building its frame storage (and its hot keys) the first time.
    void SetCurrentChildFrame(QM::SDK::IChildFrame* pFrame);
    // Destroys the frame's frame storage; nothing for a frame without one.
    void RemoveFrameStorage(QM::SDK::IChildFrame* pFrame);
    // The frame is gone: its storage, and the note that it has its mode keys.
    void ForgetFrame(QM::SDK::IChildFrame* pFrame);
    void SetCurrentFrameStorage(CFrameStorage* pStorage) { m_pCurrentFrameStorage = pStorage; }
    CFrameStorage* FindFrameStorage(QM::SDK::IChildFrame* pFrame) const;
    std::size_t GetFrameStorageCount() const { return m_mapFrames.size(); }

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    // Frame storages built while this is off get no modes of their own (for tests that bring
    // theirs); on by default.
    void SetBuildsModes(bool bBuild) { m_bBuildsModes = bBuild; }
    bool BuildsModes() const { return m_bBuildsModes; }
    // Frame storages built while this is off get no inspector (for tests and measurements that
    // wire the inspector's parts themselves over the frame's panes); on by default.
    void SetBuildsInspector(bool bBuild) { m_bBuildsInspector = bBuild; }
    bool BuildsInspector() const { return m_bBuildsInspector; }
    QM::SDK::IChildFrame* GetCurrentChildFrame() const { return m_pCurrentFrame; }
    CWebBrowserComponent* GetComponent() const { return m_pComponent; }
    // The frame's next or previous mode, once the key that asked for it has been handled.
    void SwitchModeAfterTheKey(QM::SDK::IChildFrame* pFrame, bool bNext);

    // The multi-command of the identifier, made by the host's command storage the first time
    // and shared by every frame after. ICommandsStorage::CIdAlreadyExistsException for an
    // identifier another component holds.
    QM::SDK::IMultiCommandManager* GetMultiCommand(const SMultiCommandInfo& info);
    // The local web servers of the previews through the web server: the application's, which
    // "View In Browser" shares; where it keeps none, the manager's own, stopped with it.
    QM::Base::ILocalPhpServers* GetLocalServers();

private:
    QM::SDK::IChildFrame* m_pCurrentFrame = nullptr;
    CFrameStorage* m_pCurrentFrameStorage = nullptr;
    std::map<QM::SDK::IChildFrame*, std::unique_ptr<CFrameStorage>> m_mapFrames;
    // Frames that have their two mode keys: a frame whose storage is built again keeps its
    // pair rather than getting a second one (both would run on one key press).
    std::set<QM::SDK::IChildFrame*> m_setKeyedFrames;
    QM::SDK::IApplication* m_pApp;
    CWebBrowserComponent* m_pComponent;
    // The storage owns the multi-commands; this only finds them again.
    std::map<int, QM::SDK::IMultiCommandManager*> m_mapMultiCommands;
    QM::SDK::ICommandsStorage* m_pCommandsStorage = nullptr;
    std::unique_ptr<QM::Base::CLocalPhpServers> m_pLocalServers;
    bool m_bBuildsModes = true;
    bool m_bBuildsInspector = true;
    // One connection to the document manager's opened documents for all the frame storages:
    // one of their own each made every file opened call as many handlers as frames were ever
    // built (thousands when thousands of files are opened at once), and the handlers of
    // closed frames stayed connected to storages that were gone.
    boost::signals2::scoped_connection m_documentOpened;
    // Calls queued for later ask it whether the manager still lives.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);

    void ListenForOpenedDocuments();
    void OnDocumentOpened(QM::SDK::IDocument* pDocument);
};

// Alt+Left and Alt+Right of a frame: the previous or the next mode of the current frame.
class CHotKeyCmd : public QM::SDK::CEmptyCmd
{
public:
    static constexpr const wchar_t* kNext = L"ViewNext";
    static constexpr const wchar_t* kPrev = L"ViewPrev";

    CHotKeyCmd(CUIManager* pUIManager, const std::wstring& sAction, QM::SDK::SHotKey hotKey)
        : CEmptyCmd(sAction), m_pUIManager(pUIManager), m_vHotKeys{hotKey}
    {
    }

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_vHotKeys; }
    // Nothing for 0 (the menu's and the accelerators' call): only the frame's key runs it.
    void Execute(int nFlag) override;
    std::wstring GetCommandName() override { return L"CHotKeyCmd"; }

private:
    CUIManager* m_pUIManager;
    std::vector<QM::SDK::SHotKey> m_vHotKeys;
};

} // namespace QM::PagePeek
