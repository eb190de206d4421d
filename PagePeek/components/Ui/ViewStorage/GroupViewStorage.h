#pragma once
// One mode of a document frame (code, preview, inspector): a group of the view storages the
// frame can show in that mode, one of them current. A group has no window of its own; it shows
// and hides its current child, tells the mode-view handlers of its mode when the mode starts
// and ends, and puts its mode's buttons on the frame's toolbars.
// User-interface thread only.

#include "Interface/PagePeek/IWebBrowserModeView.h"
#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CModeViewHandlerStorage;
class CViewStorageBrowserPreview;
class IModeViewHandler;
template <class I> class CHandlerStorage;

// The mode button of the mode with the key on the mode toolbar ("Html toolbar"), and for the
// preview (key 1) its navigation buttons on the navigate toolbar ("Navigate toolbar"); nothing
// on other toolbars.
void AddModeButtons(IFrameToolBar* pBar, CUIManager* pUIManager, int nKey, const std::wstring& sName);

class CGroupViewStorage : public CViewStorageBase
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\GroupViewStorage";

    CGroupViewStorage(CUIManager* pUIManager, CFrameStorage* pFrameStorage, int nKey = 0);
    // Deletes the children from the last to the first.
    ~CGroupViewStorage() override;

    // The group's place among the frame's modes: 0 code, 1 preview, 2 inspector.
    virtual int GetKey() { return m_nKey; }

    // IViewStorage: through the current child; a group makes no window.
    void NotifyModeActivated() override;
    void CreateView() override {}
    // Drops the children whose Init fails; false when none is left.
    bool Init() override;
    bool IsAvailable() override;
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    bool Deactivate(IViewStorage* pNext) override;
    void OnFillToolBar(IFrameToolBar* pBar) override;

    // Puts the group's handler storage in the broadcast list of the manager's storage of its mode.
    virtual void RegisterModeViewHandlers() {}
    virtual void OnPointer(void*) {}
    // Makes the child of that name current, showing it when the group is the frame's current one;
    // CCriticalError "pViewStorage != NULL" (line 129) when no child has the name.
    virtual void SwitchTo(const std::wstring& sName);
    virtual void OnFirstShow() {}

    // Takes the storage over; bCurrent makes it the current child. CCriticalError for a null
    // storage (line 32) and for a name a child already has (line 33).
    void AddViewStorage(IViewStorage* pViewStorage, bool bCurrent);
    IViewStorage* GetViewStorageByName(const std::wstring& sName) const;
    IViewStorage* GetCurrentChild() const { return m_pCurrent; }
    const std::vector<std::unique_ptr<IViewStorage>>& GetChildren() const { return m_vChildren; }
    // The current child's name and window; empty and null without one.
    std::wstring GetCurrentViewName() const;
    Win::CWnd* GetCurrentWindow() const;
    CHandlerStorage<IModeViewHandler>& GetHandlerStorage() { return *m_pHandlers; }

protected:
    // Tells the mode-view handlers that the mode started or ended; false when none took it.
    bool NotifyHandlers(bool bActivated);
    // Adds the manager's storage of the mode to the broadcast list.
    void RegisterWith(CModeViewHandlerStorage* pModeStorage);

    int m_nKey;
    std::vector<std::unique_ptr<IViewStorage>> m_vChildren;
    IViewStorage* m_pCurrent = nullptr;
    std::unique_ptr<CHandlerStorage<IModeViewHandler>> m_pHandlers;
};

class CGroupViewStorageCode : public CGroupViewStorage
{
public:
    CGroupViewStorageCode(CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    void RegisterModeViewHandlers() override;
    void OnFillToolBar(IFrameToolBar* pBar) override;
};

class CGroupViewStoragePreview : public CGroupViewStorage, public IWebBrowserModeView
{
public:
    CGroupViewStoragePreview(CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    // Removes the last page file ShowText wrote.
    ~CGroupViewStoragePreview() override;

    void RegisterModeViewHandlers() override;
    void OnFillToolBar(IFrameToolBar* pBar) override;

    // IWebBrowserModeView: the preview's browser loads the address, fresh.
    void Navigate(const std::wstring& sUrl) override;
    // Shows the text as a page: a file of the private temporary folder under a name of its own
    // (UTF-16 big-endian with its byte-order mark), which replaces the one written before.
    // Win::CSystemError when it cannot be written; nothing is loaded then.
    void ShowText(const std::wstring& sText) override;

    CViewStorageBrowserPreview* GetBrowserStorage() const { return m_pBrowserStorage; }
    const std::wstring& GetPageFile() const { return m_sPageFile; }

private:
    void RemovePageFile();

    CViewStorageBrowserPreview* m_pBrowserStorage = nullptr;
    std::wstring m_sPageFile;
};

} // namespace QM::PagePeek
