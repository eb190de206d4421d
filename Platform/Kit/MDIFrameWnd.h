#pragma once
// The tabbed MDI frame: a top-level window whose client area holds the child frames as document
// tabs, arranged in tab groups side by side (a horizontal splitter of tab strips). Menu bar,
// toolbars, docking bars and status bar are added around that area by later parts of the kit.
//
// Events are virtual methods of the frame (override them in the main frame); every one is
// called on the user-interface thread:
//   OnActiveTabChanged   the active child changed (after the MDI activation notices); the old
//                        one is null when it was closed or hidden
//   OnTabTooltip         the text of a tab's tool tip (default: the child's title)
//   OnTabContextMenu     a context menu was asked for on a tab (screen point); the tab is active
//   OnTabCloseRequest    a tab's close button was pressed; false keeps the child without asking it
//   OnFrameMenuChanged   the frame switched between its default menu and the document menu
//   OnWindowListRequest  the list button of a tab group was pressed (screen point of the
//                        button's lower-left corner)
//   OnBarAreaContextMenu a context menu was asked for on a toolbar, the menu bar or a docking
//                        bar's caption (screen point); false leaves the toolkit's own menu
// Children get OnMDIActivate notices: the one losing activation first, then the one gaining it.

#include "Win/Gui/Menu.h"
#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class QMainWindow;

namespace Kit
{

class CMDIChildWnd;
class CTabGroup;

class CMDIFrameWnd : public Win::CWnd
{
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The frame is top-level: Create(nullptr, 0, rect, WS_OVERLAPPEDWINDOW | WS_VISIBLE, title).

    // Children ---------------------------------------------------------------------------------
    CMDIChildWnd* ActiveChild() const;
    // Brings the child's tab to the front of its group and makes it the active child. False for
    // a child of another frame or a hidden child.
    bool ActivateChild(CMDIChildWnd* pChild);
    // The shown children, group by group in tab order (hidden children are not listed).
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    // Hides a child (its tab goes, it is no longer listed) or shows it again as a tab of the
    // active group. Hiding the active child activates another one.
    bool ShowChild(CMDIChildWnd* pChild, bool bShow, bool bActivate = true);
    // While a batch runs (the calls nest), tabs added or selected cost the same however many
    // there are: the strips are laid out and painted once, when the last batch ends. For
    // opening thousands of documents at once.
    void BeginTabBatch();
    void EndTabBatch();

    // Tab groups ---------------------------------------------------------------------------------
    // There is always at least one group; a group that becomes empty is removed.
    int GroupCount() const;
    int ActiveGroup() const; // the group of the active child (0 with none)
    std::vector<CMDIChildWnd*> ChildrenOfGroup(int nGroup) const;
    CMDIChildWnd* ActiveOfGroup(int nGroup) const; // the group's front tab; null when out of range
    int GroupOf(const CMDIChildWnd* pChild) const; // -1 when hidden or not ours
    // Moves the active child into a new group right of its own. False when there is no active
    // child or it is alone in its group (the new group would only replace the old one).
    bool NewVerticalGroup();
    // Moves the active child to the group on the right / left; it stays active.
    bool MoveToNextGroup();
    bool MoveToPrevGroup();

    // Full screen ----------------------------------------------------------------------------------
    void SetFullScreen(bool bOn);
    bool IsFullScreen() const;

    // Frame menus -------------------------------------------------------------------------------------
    // The menu of the frame while no document window is shown (the default menu) and while one
    // is (the document menu); the frame switches between them as windows come and go. Neither
    // is owned.
    void SetFrameMenus(Win::HMENU hDefault, Win::HMENU hDocument);
    Win::HMENU GetFrameMenu() const { return m_hFrameMenu; }

    // Title ------------------------------------------------------------------------------------------
    // "document - application"; either part alone when the other is empty.
    static std::wstring ComposeTitle(const std::wstring& sDocument, const std::wstring& sAppTitle);
    void SetAppTitle(const std::wstring& sAppTitle);
    const std::wstring& GetAppTitle() const { return m_sAppTitle; }
    // Sets the window text from the active child's title and the application title; called
    // whenever either changes.
    virtual void UpdateFrameTitle();

    // The text the tab of a child shows in its tool tip (asks OnTabTooltip).
    std::wstring GetTabTooltip(CMDIChildWnd* pChild) { return OnTabTooltip(pChild); }
    // The toolkit window behind the frame, for the kit's bars and menus.
    QMainWindow* GetMainWindow() const;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

    virtual void OnActiveTabChanged(CMDIChildWnd* pNew, CMDIChildWnd* pOld) {}
    virtual std::wstring OnTabTooltip(CMDIChildWnd* pChild);
    virtual void OnTabContextMenu(CMDIChildWnd* pChild, Win::POINT ptScreen) {}
    virtual bool OnTabCloseRequest(CMDIChildWnd* pChild) { return true; }
    virtual void OnFrameMenuChanged(Win::HMENU hMenu) {}
    virtual void OnWindowListRequest(Win::POINT ptScreen) {}
    virtual bool OnBarAreaContextMenu(Win::POINT ptScreen) { return false; }

private:
    friend class CMDIChildWnd;
    friend class CMDIFrameHub;
    struct SPrivate;

    // Called by the children.
    void AttachChild(CMDIChildWnd* pChild, bool bShow);
    // bNotify: the child may still hear that it loses activation (not from its destructor).
    void DetachChild(CMDIChildWnd* pChild, bool bNotify);
    void OnChildTitleChanged(CMDIChildWnd* pChild);

    // From the tab strips.
    CMDIChildWnd* ChildAt(const CTabGroup* pGroup, int nIndex) const;
    void OnTabSelected(CTabGroup* pGroup, int nIndex);
    void OnTabCloseButton(CTabGroup* pGroup, int nIndex);
    void OnTabMenu(CTabGroup* pGroup, int nIndex, Win::POINT ptScreen);
    void OnFocusInto(QWidget* pWidget);

    CTabGroup* NewGroup(int nAt);
    void AddTab(CMDIChildWnd* pChild, int nGroup);
    // Takes the child's tab away (the child is parked, hidden, on the frame; with bPark false it
    // is being destroyed, and its widget goes with it where it is); the active child moves on
    // when it was this one.
    void TakeTab(CMDIChildWnd* pChild, bool bNotify, bool bPark = true);
    // bOldGone: the previous active child has left (closed or hidden) and hears nothing more.
    void SetActive(CMDIChildWnd* pNew, bool bOldGone);
    bool MoveActiveToGroup(int nTarget, bool bNewGroup);
    void RemoveEmptyGroups();

    // Picks the frame menu for the windows now shown and announces a change.
    void UpdateFrameMenu();

    std::unique_ptr<SPrivate> m_p;
    std::wstring m_sAppTitle;
    Win::HMENU m_hDefaultMenu = nullptr;
    Win::HMENU m_hDocumentMenu = nullptr;
    Win::HMENU m_hFrameMenu = nullptr;
};

// A tab batch of the frame for as long as it lives; no frame, no batch.
class CTabBatch
{
public:
    explicit CTabBatch(CMDIFrameWnd* pFrame) : m_pFrame(pFrame)
    {
        if (m_pFrame)
            m_pFrame->BeginTabBatch();
    }
    ~CTabBatch()
    {
        if (m_pFrame)
            m_pFrame->EndTabBatch();
    }
    CTabBatch(const CTabBatch&) = delete;
    CTabBatch& operator=(const CTabBatch&) = delete;

private:
    CMDIFrameWnd* m_pFrame;
};

} // namespace Kit
