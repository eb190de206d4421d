#pragma once
// The kit's tab window: a row of tabs over an area in which the window of the active tab shows.
// One window may stand behind several tabs (a page whose controls change with the tab); the
// tab window then keeps showing it and only the active index changes. Every change of the
// active tab, by the user or the program, is reported to the tab window's parent.

#include "Win/Gui/Wnd.h"

#include <string>
#include <vector>

namespace Kit
{

// Sent to the parent after the active tab changed: wParam the new tab's index, lParam the tab
// window (a CTabWnd*). Registered-message range, as the kit's own notification is.
constexpr Win::UINT WM_CHANGE_ACTIVE_TAB = 0xC120;

class CTabWnd : public Win::CWnd
{
public:
    enum Style
    {
        STYLE_3D = 0,
        STYLE_FLAT = 1,
        STYLE_3D_SCROLLED = 2,
        STYLE_3D_VS2005 = 3,
        STYLE_3D_ONENOTE = 4,
    };
    enum Location
    {
        LOCATION_TOP,
        LOCATION_BOTTOM,
    };

    using Win::CWnd::Create;
    // A child window of pParent over rect. bCloseButton: a button that closes the active tab
    // (accepted; the kit's own tab look shows none).
    bool Create(Style eStyle, const Win::RECT& rect, Win::CWnd* pParent, Win::UINT nID,
                Location eLocation = LOCATION_TOP, bool bCloseButton = false);

    // pWnd is borrowed and becomes a child of the tab window's area; the same window may be
    // added for several tabs. nImage: the tab's picture in the image list (-1 none).
    void AddTab(Win::CWnd* pWnd, const std::wstring& sLabel, int nImage = -1, bool bDetachable = true);
    int GetTabsNum() const;
    std::wstring GetTabLabel(int nTab) const;
    Win::CWnd* GetTabWnd(int nTab) const;
    int GetActiveTab() const;
    // False when there is no such tab. Reports the change to the parent, also when the tab was
    // already active (as the kit does: a set is a change of the active tab).
    bool SetActiveTab(int nTab);
    void ModifyTabStyle(Style eStyle);
    Style GetTabStyle() const { return m_eStyle; }
    // Places the active tab's window in the area below (or above) the tabs.
    void RecalcLayout();
    // The tab row's rectangle in client coordinates.
    Win::RECT GetTabsRect() const;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    // The focus goes on to the active tab's window.
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    struct STab
    {
        Win::CWnd* pWnd;
        std::wstring sLabel;
        int nImage;
        bool bDetachable;
    };
    void TabClicked(int nTab);

    Style m_eStyle = STYLE_3D;
    Location m_eLocation = LOCATION_TOP;
    std::vector<STab> m_aTabs;
    int m_nActive = -1;
};

} // namespace Kit
