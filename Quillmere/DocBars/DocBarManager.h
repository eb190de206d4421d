#pragma once
// The main frame's docking bars. The bar manager turns a component's window (IBarWnd) into a
// docking bar (CBar) on a side of the frame, gives it the show command 1100 + its place in the
// frame's bar list (menu bar 1100, main toolbar 1101, then every toolbar and docking bar in
// the order registered) and lists it under "&View" > "&Windows". The first bar made on a side
// is that side's anchor; later bars on the side become tabs of it.
//
// The "Properties" bar's window belongs to the preferences subsystem: the frame hands the
// manager a factory for it, and without one there is no "Properties" bar.
//
// User-interface thread only.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Kit/DockingBar.h"
#include "Kit/FrameBar.h"
#include "Win/Gui/Menu.h"

#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Kit
{
class CMDIFrameWnd;
}
namespace QM::SDK
{
class IMainFrame;
class IMenu;
class IQMRegistryManager;
} // namespace QM::SDK
class CDocBarManager;
class CSimpleToolbar;

class CBar : public Kit::CDockingBar, public QM::SDK::IBar
{
public:
    // Height of the bar's own toolbar strip.
    static constexpr int kToolBarHeight = 25;

    // CAccessViolation when the manager or the window is not alive.
    CBar(CDocBarManager* pManager, QM::SDK::IBarWnd* pWindow, QM::SDK::IMainFrame* pMainFrame);
    ~CBar() override;

    void Release() override {}
    QM::SDK::IToolBar* GetToolBar(int nSide) override;
    void Show() override;
    void SetBarFlag(int nValue) override { m_nBarFlag = nValue; }
    int GetBarFlag() const { return m_nBarFlag; }
    QM::SDK::IBarWnd* GetBarWnd() const { return m_pWindow; }

protected:
    int OnCreate() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    void Layout();

    QM::SDK::IBarWnd* m_pWindow;
    CDocBarManager* m_pManager;
    std::unique_ptr<CSimpleToolbar> m_pToolBar;
    QM::SDK::IMainFrame* m_pMainFrame;
    int m_nBarFlag = 0;
};

// The show command of one bar, in "&View" > "&Windows".
class CBarCmd : public QM::SDK::CEmptyCmd
{
public:
    CBarCmd(const std::wstring& sCaption, CDocBarManager* pManager, Win::UINT nBarId)
        : QM::SDK::CEmptyCmd(sCaption), m_pManager(pManager), m_nBarId(nBarId)
    {
    }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CBarCmd"; }
    std::wstring GetCategory() override { return L"Docbars"; }
    Win::UINT GetBarId() const { return m_nBarId; }

private:
    CDocBarManager* m_pManager;
    Win::UINT m_nBarId;
};

class CDocBarManager : public QM::SDK::IDocBarManager, public boost::signals2::trackable
{
public:
    static constexpr Win::UINT kFirstBarId = 1100;
    static constexpr Win::UINT kLastBarId = 1200;
    static constexpr Win::SIZE kDefaultSize{200, 200};
    // Where the arrangement of the bars is kept.
    static constexpr const wchar_t* kStateKey = L"FullScreenState\\";
    static constexpr const wchar_t* kStateValue = L"Bars";
    // Where the window's layout is kept from one run to the next: the bars' arrangement and the
    // frame's placement, written as they change.
    static constexpr const wchar_t* kLayoutKey = L"Window Layout\\";
    static constexpr const wchar_t* kLayoutBarsValue = L"Bars";
    static constexpr const wchar_t* kLayoutFrameValue = L"Frame";
    // How long the layout must stay unchanged before it is written: a drag writes once.
    static constexpr int kLayoutDelayMs = 700;

    using PropertyBarFactory = std::function<QM::SDK::IBarWnd*()>;

    // Connects the menu filler to the frame's sigFillMenu and the bar creator to its sigAddBars.
    // Neither frame face is owned; CAccessViolation when the main frame is not alive.
    CDocBarManager(Kit::CMDIFrameWnd* pFrame, QM::SDK::IMainFrame* pMainFrame,
                   PropertyBarFactory propertyBar = {});
    ~CDocBarManager() override;
    CDocBarManager(const CDocBarManager&) = delete;
    CDocBarManager& operator=(const CDocBarManager&) = delete;

    // IBase: the frame owns the manager.
    void Release() override {}

    // IDocBarManager
    QM::SDK::IBar* CreateBar(const std::wstring& sCaption, QM::SDK::IBarWnd* pWindow, int nSide,
                             int nReserved) override;
    int ShowBar(QM::SDK::IBar* pBar, int nForce) override;
    void AddToolBar(QM::SDK::IToolBar* pToolBar) override;
    int ShowPropertiesBar() override;
    int SaveBarsState() override;
    int LoadBarsState() override;

    // Appends a bar of the frame (menu bar, toolbar) to the list; CCriticalError "pBar" for null.
    void AddControlBar(std::unique_ptr<Kit::IFrameBar> pBar);
    // The "Properties" bar's window; null without a factory.
    QM::SDK::IBarWnd* GetPropertyBarWnd() const { return m_pPropertyWnd; }
    QM::SDK::IBar* GetPropertiesBar() const { return m_pPropertiesBar; }

    // The show commands 1100-1200 and their check marks.
    void ToggleBar(Win::UINT nID);
    // A new menu of every bar in the list, in order: identifier 1100 + its place, its caption,
    // checked while it is shown. The caller destroys it.
    Win::HMENU CreateBarMenu() const;
    void UpdateBarCheck(Win::CCmdUI* pCmdUI);
    // Docks every docking bar of the list at its side (the frame, once it registered its bars).
    void DockAllBars();

    std::size_t GetBarCount() const { return m_aBars.size(); }
    Kit::IFrameBar* GetBar(std::size_t nIndex) const;
    CBar* GetAnchor(int nSide) const;
    Kit::CDockManager* GetDockManager() const { return m_pDock.get(); }
    // The settings store the arrangement goes to (not owned); without one, nothing is stored.
    void SetRegistryManager(QM::SDK::IQMRegistryManager* pRegistry) { m_pRegistry = pRegistry; }

    // The layout of the last run: the bars' arrangement and the frame's placement, as far as
    // they were stored and fit the bars made now; false when nothing was put back.
    bool LoadLayout();
    // Writes the layout now (nothing while the frame is full screen: that layout is the full
    // screen's own and goes when it ends).
    void SaveLayout();
    // From now on the layout is written whenever it changes and then rests a moment (or at
    // once), so that a crash keeps the layout the user left; false stops it, writing a change
    // still waiting first.
    void KeepLayout(bool bOn);

private:
    void FillMenu(QM::SDK::IMenu* pMenu);
    void AddBars(QM::SDK::IMainFrame* pMainFrame);

    Kit::CMDIFrameWnd* m_pFrame;
    QM::SDK::IMainFrame* m_pMainFrame;
    QM::SDK::IQMRegistryManager* m_pRegistry = nullptr;
    std::unique_ptr<Kit::CDockManager> m_pDock;
    std::vector<std::unique_ptr<Kit::IFrameBar>> m_aBars;
    // The docking bars the manager made; it deletes them, last first.
    std::vector<std::unique_ptr<CBar>> m_aOwnedBars;
    std::vector<CBar*> m_aAnchors;
    PropertyBarFactory m_propertyBarFactory;
    QM::SDK::IBarWnd* m_pPropertyWnd = nullptr;
    QM::SDK::IBar* m_pPropertiesBar = nullptr;
};
