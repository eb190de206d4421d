#pragma once
// The preview's object for one document frame: it turns the frame into a window with several
// modes (code, preview, inspector), each a group of windows, one of them current. It owns the
// groups, the frame's mode and navigate toolbars and the frame's preview document.
// User-interface thread only.

#include "Interface/PagePeek/IFrameStorage.h"

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IChildFrame;
class IDocument;
class IView;
} // namespace QM::SDK

namespace QM::PagePeek
{

class CGroupViewStorage;
class CModeSelectToolBar;
class CViewStorageAnother;
class CViewStorageBrowserIE;
class CViewStorageCodeCSS;
class IViewStorage;
class CNavigateToolBar;
class CPreviewDocument;
class CUIManager;

class CFrameStorage : public IFrameStorage, public boost::signals2::trackable
{
public:
    // Where the checks of the frame storage say they are.
    static constexpr const char* kSource = "components\\Ui\\FrameStorage";

    // The UI manager's current frame must be pFrame (CCriticalError "pFrame != NULL").
    CFrameStorage(CUIManager* pUIManager, QM::SDK::IChildFrame* pFrame);
    ~CFrameStorage() override;
    CFrameStorage(const CFrameStorage&) = delete;
    CFrameStorage& operator=(const CFrameStorage&) = delete;

    // Fired when the browser window is resized while the inspector is the current mode.
    boost::signals2::signal<void()> sigInspectorResized;
    // Fired by the inspector group at the end of its activation.
    boost::signals2::signal<void()> sigInspectorShown;

    // IFrameStorage
    IFrameToolBar* GetModeToolBar() override;
    CGroupViewStorage* GetGroupViewStorage() override { return m_pCurrentGroup; }
    void ShowPreviewAgain() override;
    void FillToolBar(IFrameToolBar* pBar) override;

    // Takes the group over; it goes to the place of its key when the list is that long.
    // CCriticalError "pGroupViewStorage != NULL" for a null group.
    void AddGroupViewStorage(CGroupViewStorage* pGroup);
    // Asks every group for Init; a group that answers false is destroyed and leaves the list, and
    // a member that referred to it is cleared. The construction does it once for the groups it
    // builds.
    void InitGroups();
    // CCriticalError "FALSE" for a group that is not in the list.
    int GetGroupIndex(CGroupViewStorage* pGroup) const;
    // The first group named exactly so; null when none.
    CGroupViewStorage* FindGroupViewStorage(const std::wstring& sName) const;
    const std::vector<std::unique_ptr<CGroupViewStorage>>& GetGroups() const { return m_vGroupStorages; }
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    CGroupViewStorage* GetInspectorGroupStorage() const { return m_pInspectorGroup; }
    CGroupViewStorage* GetPreviewGroupStorage() const { return m_pPreviewGroup; }
    bool IsInspectorActive() const { return m_pCurrentGroup && m_pCurrentGroup == m_pInspectorGroup; }
    // Fires sigInspectorResized while the inspector is current; listeners' errors are swallowed.
    void NotifyInspectorResized();

    // Both create the toolbar when it does not exist yet.
    CNavigateToolBar* GetNavigateToolBar();
    CModeSelectToolBar* GetModeSelectToolBar();
    // Shows or hides the navigate toolbar's URL box, when the toolbar exists.
    void ShowUrlBox(bool bShow);
    // Shows a page the preview does not build itself (a plug-in's rendering) at the address.
    void ShowPreviewUrl(const std::wstring& sUrl);

    // Makes the first available group with the key current; nothing for the current group's
    // key or a key not below the number of groups.
    void SwitchToGroup(int nKey);
    // To the next (or previous) available group, wrapping round.
    void SwitchGroup(bool bForward);
    void ViewNext() { SwitchGroup(true); }
    void ViewPrev() { SwitchGroup(false); }
    // Deactivates and activates the current group again.
    void ReactivateCurrentGroup();

    QM::SDK::IView* GetTextView() const { return m_pTextView; }
    // The storage of the frame's own text view ("View in code"), a child of the code group.
    IViewStorage* GetTextViewStorage() const;
    // The browser storage the inspector shows, and the CSS code storage, both owned here.
    CViewStorageBrowserIE* GetBrowserViewStorage() const { return m_pBrowserStorage.get(); }
    CViewStorageCodeCSS* GetCSSViewStorage() const { return m_pCSSStorage.get(); }
    // The inspector's group comes with the inspector; until then a group given here stands for
    // it (it is among the groups already).
    void SetInspectorGroupStorage(CGroupViewStorage* pGroup) { m_pInspectorGroup = pGroup; }
    QM::SDK::IChildFrame* GetFrame() const { return m_pFrame; }
    CUIManager* GetUIManager() const { return m_pUIManager; }
    CPreviewDocument* GetPreviewDocument() const { return m_pPreviewDocument.get(); }
    // The document of the text view; null when there is none.
    QM::SDK::IDocument* GetDocument() const;

    // The refresh-pending flag of the inspector's code panes.
    int GetRefreshFlag() const { return m_nRefreshFlag; }
    void SetRefreshFlag(int nFlag) { m_nRefreshFlag = nFlag; }
    int GetInspectorFlag() const { return m_nInspectorFlag; }
    void SetInspectorFlag(int nFlag) { m_nInspectorFlag = nFlag; }

private:
    // The views the modes share and the code and preview groups.
    void BuildModes();
    void RemoveGroups();
    // A PHP page is previewed through the web server.
    void OnPhpGroupSwitch();
    // The switch's work once the group is chosen.
    void MakeCurrent(CGroupViewStorage* pGroup);
    // The keyboard goes to the view the current group shows, while the frame is the active one.
    void FocusCurrentView();
    void RecalcFrameLayout();

    std::unique_ptr<CPreviewDocument> m_pPreviewDocument;
    QM::SDK::IChildFrame* m_pFrame = nullptr;
    QM::SDK::IView* m_pTextView = nullptr;
    CUIManager* m_pUIManager = nullptr;
    int m_nCurrentIndex = 0;
    std::unique_ptr<CNavigateToolBar> m_pNavigateToolBar;
    std::unique_ptr<CModeSelectToolBar> m_pModeToolBar;
    CGroupViewStorage* m_pCurrentGroup = nullptr;
    CGroupViewStorage* m_pInspectorGroup = nullptr;
    CGroupViewStorage* m_pPreviewGroup = nullptr;
    std::unique_ptr<CViewStorageBrowserIE> m_pBrowserStorage;
    std::unique_ptr<CViewStorageCodeCSS> m_pCSSStorage;
    CViewStorageAnother* m_pTextViewStorage = nullptr;
    std::vector<std::unique_ptr<CGroupViewStorage>> m_vGroupStorages;
    int m_nRefreshFlag = 0;
    int m_nInspectorFlag = 0;
};

} // namespace QM::PagePeek
