#include "Plugins/Vellum/Components/Theme/VellumThemeFilesWnd.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Messages.h"

#include <algorithm>

namespace Vellum
{

// ---- CVellumThemeFilesWnd ------------------------------------------------------------------------

void CVellumThemeFilesWnd::Fill(const std::vector<CVellumThemeFilesKeeper::SRow>& aRows)
{
    DeleteAllItems();
    m_aPaths.clear();
    std::vector<Win::HTREEITEM> aParents;
    for (const CVellumThemeFilesKeeper::SRow& row : aRows)
    {
        aParents.resize(std::min<std::size_t>(aParents.size(), static_cast<std::size_t>(std::max(row.nDepth, 0))));
        const Win::HTREEITEM hParent = aParents.empty() ? Win::TVI_ROOT : aParents.back();
        const Win::HTREEITEM hItem = InsertItem(row.sCaption, -1, -1, hParent);
        m_aPaths.push_back(row.sPath);
        SetItemData(hItem, m_aPaths.size() - 1);
        SetItemToolTip(hItem, row.sPath);
        aParents.push_back(hItem);
    }
    // Every item open: walk the tree and expand each.
    std::vector<Win::HTREEITEM> aOpen{GetRootItem()};
    while (!aOpen.empty())
    {
        Win::HTREEITEM hItem = aOpen.back();
        aOpen.pop_back();
        for (; hItem; hItem = GetNextSiblingItem(hItem))
        {
            Expand(hItem, Win::TVE_EXPAND);
            if (Win::HTREEITEM hChild = GetChildItem(hItem))
                aOpen.push_back(hChild);
        }
    }
}

std::wstring CVellumThemeFilesWnd::PathOf(Win::HTREEITEM hItem) const
{
    const std::size_t n = hItem ? GetItemData(hItem) : m_aPaths.size();
    return n < m_aPaths.size() ? m_aPaths[n] : std::wstring();
}

void CVellumThemeFilesWnd::OpenItem(Win::HTREEITEM hItem)
{
    const std::wstring sPath = PathOf(hItem);
    if (sPath.empty() || !m_pApp || !m_pApp->GetDocManager())
        return;
    m_popup.Hide();
    m_pApp->GetDocManager()->OpenDocument(sPath, nullptr, true);
}

void CVellumThemeFilesWnd::OnLButtonDblClk(Win::UINT nFlags, Win::POINT point)
{
    Win::CTreeCtrl::OnLButtonDblClk(nFlags, point);
    if (Win::HTREEITEM hItem = HitTest(point))
        OpenItem(hItem);
}

// ---- CVellumThemeFilesWndCtr ---------------------------------------------------------------------

CVellumThemeFilesWndCtr::~CVellumThemeFilesWndCtr()
{
    if (IsWindow())
        DestroyWindow();
}

bool CVellumThemeFilesWndCtr::CreatePopup()
{
    if (IsWindow())
        return true;
    Win::CApp* pApp = Win::CApp::Get();
    if (!Create(pApp ? pApp->GetMainWnd() : nullptr, 0, Win::RECT{0, 0, kWidth, 200}, Win::WS_POPUP | Win::WS_THICKFRAME))
        return false;
    return m_tree.CreateTree(this, 5000, Win::RECT{0, 0, kWidth, 200},
                             Win::WS_CHILD | Win::WS_VISIBLE | Win::TVS_HASBUTTONS | Win::TVS_HASLINES |
                                 Win::TVS_LINESATROOT | Win::TVS_SHOWSELALWAYS);
}

void CVellumThemeFilesWndCtr::ShowAt(const std::vector<CVellumThemeFilesKeeper::SRow>& aRows, int x, int y)
{
    if (!CreatePopup())
        return;
    m_tree.Fill(aRows);
    const Win::HTREEITEM hFirst = m_tree.GetRootItem();
    const Win::RECT rcItem = hFirst ? m_tree.GetItemRect(hFirst) : Win::RECT{};
    const int nItem = std::max(static_cast<int>(rcItem.bottom - rcItem.top), 16);
    Win::RECT rc{x, y - (static_cast<int>(aRows.size()) + 1) * nItem, x + kWidth, y};
    if (Win::CApp* pApp = Win::CApp::Get(); pApp && pApp->GetMainWnd() && pApp->GetMainWnd()->IsWindow())
    {
        Win::RECT rcFrame = pApp->GetMainWnd()->GetClientRect();
        pApp->GetMainWnd()->ClientToScreen(&rcFrame);
        if (rc.right > rcFrame.right)
        {
            const int nShift = rc.right - rcFrame.right;
            rc.left -= nShift;
            rc.right -= nShift;
        }
    }
    MoveWindow(rc);
    ShowWindow(Win::SW_SHOW);
    const Win::RECT rcClient = GetClientRect();
    m_tree.MoveWindow(rcClient);
    m_tree.ShowWindow(Win::SW_SHOW);
    UpdateWindow();
    m_tree.SetFocus();
}

void CVellumThemeFilesWndCtr::Hide()
{
    if (IsWindow())
        ShowWindow(Win::SW_HIDE);
}

void CVellumThemeFilesWndCtr::OnSize(Win::UINT, int cx, int cy)
{
    if (m_tree.IsWindow())
        m_tree.MoveWindow(0, 0, cx, cy);
}

void CVellumThemeFilesWndCtr::OnActivate(Win::UINT nState, Win::CWnd*, bool)
{
    if (nState == Win::WA_INACTIVE)
        Hide();
}

} // namespace Vellum
