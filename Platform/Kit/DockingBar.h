#pragma once
// Docking bars of the kit and the manager that arranges them in a frame.
//
// A docking bar is a window (its client area is the bar's own surface; a component puts its
// window in it) held by a dock on one side of a kit MDI frame. Bars dock on any of the four
// sides, stack as tabs of one dock, float in their own window, or are auto-hidden: the bar
// then leaves its side and a strip along that side shows a tab for it; pressing the tab slides
// the bar out over the frame's client area, and it slides back when the user goes elsewhere
// (or SlideIn). The whole arrangement, auto-hidden bars included, is saved as bytes that
// LoadState puts back.
//
// A docked bar's caption strip carries the bar's caption, a pin button and a close button; the
// pin auto-hides the bar, and the pin on the caption of the slid-out bar docks it again. A bar
// floating in its own window keeps its caption strip (without the pin).
//
// User-interface thread only.

#include "Win/Gui/Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDockWidget;

namespace Kit
{

class CMDIFrameWnd;
class CDockManager;

// Sides, as the alignment bits of the bar styles (Kit/ToolBar.h: CBRS_ALIGN_*).
constexpr Win::DWORD DOCK_LEFT = 0x1000;
constexpr Win::DWORD DOCK_TOP = 0x2000;
constexpr Win::DWORD DOCK_RIGHT = 0x4000;
constexpr Win::DWORD DOCK_BOTTOM = 0x8000;

class CDockingBar : public Win::CWnd
{
public:
    CDockingBar();
    ~CDockingBar() override;

    // Creates the bar in the manager's frame, docked at the side (one of DOCK_*), with its
    // caption, command identifier and default size. Sends WM_CREATE to the bar as a window's
    // creation does; an OnCreate that fails (-1) fails this. With pTabOf (a bar of the same
    // manager) the bar goes straight into that bar's dock as a further tab behind it, as
    // AttachAsTab would put it, and takes that dock's side.
    bool CreateBar(CDockManager* pManager, const std::wstring& sCaption, Win::UINT nID, Win::DWORD dwSide,
                   Win::SIZE sizeDefault = Win::SIZE{200, 200}, CDockingBar* pTabOf = nullptr);

    const std::wstring& GetCaption() const { return m_sCaption; }
    void SetCaption(const std::wstring& sCaption);
    CDockManager* GetDockManager() const { return m_pManager; }
    QDockWidget* GetDockWidget() const;

protected:
    void PostNcDestroy() override;

private:
    friend class CDockManager;
    CDockManager* m_pManager = nullptr;
    std::wstring m_sCaption;
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

class CDockManager
{
public:
    explicit CDockManager(CMDIFrameWnd* pFrame);
    ~CDockManager();
    CDockManager(const CDockManager&) = delete;
    CDockManager& operator=(const CDockManager&) = delete;

    CMDIFrameWnd* GetFrame() const { return m_pFrame; }
    // The bars in creation order.
    std::vector<CDockingBar*> GetBars() const;
    CDockingBar* FindBar(Win::UINT nID) const;

    // Docks the bar at the side (it stops floating or being auto-hidden).
    void DockBar(CDockingBar* pBar, Win::DWORD dwSide);
    // The side the bar is docked at (or was, while it floats or is auto-hidden).
    Win::DWORD GetSide(const CDockingBar* pBar) const;
    // Puts the bar as a further tab into the anchor's dock; the new tab is brought to the
    // front only with bActivate.
    void AttachAsTab(CDockingBar* pBar, CDockingBar* pAnchor, bool bActivate = false);
    // The bars sharing the bar's dock as tabs (the bar itself included), or just the bar.
    std::vector<CDockingBar*> GetTabGroup(const CDockingBar* pBar) const;
    void FloatBar(CDockingBar* pBar, bool bFloat);
    bool IsFloating(const CDockingBar* pBar) const;

    // Shows or hides the bar; an auto-hidden bar is slid out (or in) instead. bActivate brings
    // its tab to the front and gives it the focus.
    void ShowBar(CDockingBar* pBar, bool bShow, bool bActivate = true);
    // Shown in its dock (or slid out while auto-hidden).
    bool IsBarVisible(const CDockingBar* pBar) const;

    // The bar's size in its dock, and a new extent across its side (width for a left or right
    // bar, height for a top or bottom one), as moving the splitter beside it does.
    Win::SIZE GetBarSize(const CDockingBar* pBar) const;
    void ResizeBar(CDockingBar* pBar, int nExtent);

    // Auto-hide: the bar goes to the strip of its side as a tab, or comes back to its dock.
    void SetAutoHide(CDockingBar* pBar, bool bAutoHide);
    bool IsAutoHide(const CDockingBar* pBar) const;
    // The captions of the tabs on a side's strip, in order.
    std::vector<std::wstring> GetAutoHideTabs(Win::DWORD dwSide) const;
    // Presses a strip's tab: the bar slides out over the client area along its side.
    void SlideOut(CDockingBar* pBar);
    void SlideIn();
    CDockingBar* GetSlidOutBar() const;
    // Slide time in milliseconds (0: at once).
    void SetSlideDuration(int nMs) { m_nSlideMs = nMs; }

    // The arrangement of every bar (docks, tabs, sizes, floating, auto-hide) as bytes.
    std::vector<unsigned char> SaveState() const;
    // Puts back an arrangement SaveState made; false (nothing changed) for bytes it did not make.
    bool LoadState(const std::vector<unsigned char>& state);
    // The frame window's place, size and maximised state as bytes, and putting them back (on a
    // screen of this display, whatever screens the bytes came from); false for bytes it did not
    // make.
    std::vector<unsigned char> SavePlacement() const;
    bool LoadPlacement(const std::vector<unsigned char>& placement);

    // From now on fnChanged runs once the arrangement or the frame's placement has changed (a
    // bar docked, floated, auto-hidden, shown, hidden, moved or resized; the frame moved,
    // resized, maximised) and then stayed as it is for nDelayMs: a drag that moves a bar through
    // many places calls it once, after the drag. An empty function stops the watch.
    void WatchLayout(int nDelayMs, std::function<void()> fnChanged);
    // Runs a change's call now instead of when its delay ends (nothing when none is due).
    void FlushLayoutChange();

private:
    class CLayoutWatcher;
    void OnLayoutChanged();
    friend class CDockingBar;
    struct SPrivate;
    void Register(CDockingBar* pBar);
    // bFit: the bar at a left or right side gets its width at once (FitToSide).
    void DockBar(CDockingBar* pBar, Win::DWORD dwSide, bool bFit);
    void Unregister(CDockingBar* pBar);
    // A bar docked at the left or right gets its own width (a quarter of the frame when it has
    // none), never less than its caption needs.
    void FitToSide(CDockingBar* pBar);
    int SideWidth(const CDockingBar* pBar) const;

    CMDIFrameWnd* m_pFrame;
    int m_nSlideMs = 150;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
