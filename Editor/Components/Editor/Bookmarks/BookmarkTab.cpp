#include "Editor/Components/Editor/Bookmarks/BookmarkTab.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkIcons.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMenu.h"

#include <boost/shared_ptr.hpp>

namespace QM::Editor
{

namespace
{

constexpr Win::UINT kControlId = 0x512;
constexpr unsigned kVkDelete = 0x2E;

// The tab's context-menu commands act on the row the menu was opened for.
class CTabCmd : public QM::SDK::CEmptyCmd
{
public:
    CTabCmd(const std::wstring& sCaption, const wchar_t* sName, std::function<void()> fnAct,
            Win::HICON hIcon = nullptr)
        : CEmptyCmd(sCaption, hIcon), m_sName(sName), m_fnAct(std::move(fnAct))
    {
    }
    std::wstring GetCommandName() override { return m_sName; }
    void Execute(int) override { m_fnAct(); }

private:
    std::wstring m_sName;
    std::function<void()> m_fnAct;
};

} // namespace

bool SBookTreeData::operator<(const SBookTreeData& other) const
{
    if (bookmark && other.bookmark)
        return bookmark->GetLine() < other.bookmark->GetLine();
    return text < other.text;
}

// SBookTreeDataAdapter ---------------------------------------------------------------------------

std::vector<std::wstring> SBookTreeDataAdapter::GetColumnTexts(const SBookTreeData& value)
{
    if (value.bookmark == nullptr)
        return {value.text, L"", L""};
    CBookmark* p = value.bookmark;
    return {p->GetName(), std::to_wstring(p->GetLine() + 1), p->GetText(m_pTab ? m_pTab->Navigator().BufferOf(p->GetFile()) : nullptr)};
}

SBookTreeData SBookTreeDataAdapter::MakeItem(std::vector<std::wstring>)
{
    return {};
}

Win::HICON SBookTreeDataAdapter::GetIcon(bool, const SBookTreeData& value)
{
    if (m_pTab == nullptr)
        return nullptr;
    return value.bookmark ? m_pTab->Manager().GetIconForNumber(value.bookmark->GetNumber())
                          : m_pTab->Manager().GetFileIcon();
}

void SBookTreeDataAdapter::OnDblClick(const SBookTreeData& value, int)
{
    if (value.bookmark && m_pTab)
        m_pTab->Navigator().GoTo(value.bookmark, true);
}

void SBookTreeDataAdapter::OnContextMenu(const SBookTreeData& value, int, int x, int y)
{
    if (m_pTab == nullptr)
        return;
    Win::POINT pt{x, y};
    m_pTab->ClientToScreen(&pt);
    if (value.bookmark)
        m_pTab->ShowBookmarkMenu(value.bookmark, pt.x, pt.y);
    else
        m_pTab->ShowFileMenu(pt.x, pt.y);
}

bool SBookTreeDataAdapter::OnEndEdit(iterator node, std::wstring sText, int)
{
    if (m_pTab && node.node && node->bookmark)
    {
        m_pTab->Manager().Rename(node->bookmark, sText);
        m_pTab->Refresh();
    }
    return true;
}

bool SBookTreeDataAdapter::OnKey(iterator node, unsigned nKey)
{
    if (nKey != kVkDelete || m_pTab == nullptr || node.node == nullptr || node->bookmark == nullptr)
        return false;
    CBookmark* p = node->bookmark;
    m_pTab->Manager().RemoveBookmarkAt(p->GetFile(), p->GetLine());
    m_pTab->Navigator().RefreshActiveView();
    return true;
}

// CBookmarkTab -----------------------------------------------------------------------------------

CBookmarkTab::CBookmarkTab(CBookmarkManager& manager, CBookmarkNavigator& navigator)
    : m_manager(manager), m_navigator(navigator)
{
    m_control.GetAdapter().Bind(this);
    m_added = manager.sigBookmarkAdded.connect([this](CBookmark* p) { OnBookmarkAdded(p); });
    m_removed = manager.sigBookmarkRemoved.connect([this](CBookmark* p) { OnBookmarkRemoved(p); });
    m_shown = manager.sigBookmarkShown.connect([this](CBookmark* p) { SelectBookmark(p); });
    // The line column is read as the rows are painted: an edit that moved lines only repaints.
    m_moved = manager.sigBookmarksMoved.connect([this] { Refresh(); });
    // Bookmarks loaded before the tab was made.
    for (CBookmark* p : manager.GetBookmarks())
        OnBookmarkAdded(p);
}

CBookmarkTab::~CBookmarkTab()
{
    m_added.disconnect();
    m_removed.disconnect();
    m_shown.disconnect();
    m_moved.disconnect();
    if (IsWindow())
        DestroyWindow();
}

void CBookmarkTab::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CBookmarkTab::Create(Win::CWnd* pParent)
{
    if (!CWnd::Create(pParent, 0, Win::RECT{0, 0, 100, 100}, Win::WS_CHILD | Win::WS_VISIBLE, L"Bookmarks"))
        return 0;
    if (!m_control.Create(&m_model, {L"File", L"Line", L"Description"}, TCF_EDITABLE | TCF_ICONS,
                          Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{0, 0, 100, 100}, this))
        return 0;
    m_control.GetWnd().SetDlgCtrlID(kControlId);
    return 1;
}

void CBookmarkTab::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    const Win::RECT rc = GetClientRect();
    m_control.Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    m_control.Redraw();
}

void CBookmarkTab::OnSetFocus(Win::CWnd*)
{
    if (m_control.GetWnd().IsWindow())
        m_control.GetWnd().SetFocus();
}

bool CBookmarkTab::PreTranslateMessage(Win::MSG* pMsg)
{
    // Keys typed while the tab itself has the focus go to the list; keys on their way to the list's
    // surface or its label editor are left to those.
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && m_control.GetWnd().IsWindow() &&
        m_control.GetEditor() == nullptr)
    {
        m_control.OnKeyDown(static_cast<int>(pMsg->wParam));
        return true;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CBookmarkTab::OnBookmarkAdded(CBookmark* pBookmark)
{
    TModel::iterator file = m_model.begin();
    while (file.node && file->text != pBookmark->GetFile())
        file = TModel::next_sibling(file);
    if (!file.node)
        file = m_model.AppendSorted(TModel::iterator(), SBookTreeData{pBookmark->GetFile(), nullptr});
    m_model.AppendSorted(file, SBookTreeData{L"", pBookmark});
    Refresh();
}

CBookmarkTab::TModel::iterator CBookmarkTab::FindRow(CBookmark* pBookmark) const
{
    for (TModel::iterator it = m_model.begin(); it.node; ++it)
        if (it->bookmark == pBookmark)
            return it;
    return TModel::iterator();
}

void CBookmarkTab::OnBookmarkRemoved(CBookmark* pBookmark)
{
    if (m_pContextBookmark == pBookmark)
        m_pContextBookmark = nullptr;
    if (TModel::iterator row = FindRow(pBookmark); row.node)
        m_model.Erase(row);
    for (TModel::iterator file = m_model.begin(); file.node; file = TModel::next_sibling(file))
        if (TModel::number_of_children(file) == 0)
        {
            m_model.Erase(file);
            break;
        }
    Refresh();
}

void CBookmarkTab::SelectBookmark(CBookmark* pBookmark)
{
    TModel::iterator row = FindRow(pBookmark);
    if (!row.node)
        return;
    for (TModel::iterator parent = TModel::parent(row); parent.node; parent = TModel::parent(parent))
        if (m_control.HasState(parent.node) && !m_control.IsExpanded(parent))
            m_control.Expand(parent, 2);
    if (m_control.GetWnd().IsWindow())
        m_control.SelectNode(row);
    Refresh();
}

void CBookmarkTab::Refresh()
{
    if (m_control.GetWnd().IsWindow())
        m_control.Invalidate();
}

void CBookmarkTab::RenameSelected()
{
    TModel::iterator row = m_control.GetSelected();
    if (row.node && row->bookmark && m_control.GetWnd().IsWindow())
        m_control.StartEdit(row, 0);
}

void CBookmarkTab::ExpandCollapse(int nKind)
{
    if (!m_control.GetWnd().IsWindow())
        return;
    switch (nKind)
    {
    case 1:
        if (TModel::iterator row = m_control.GetSelected(); row.node)
            m_control.Expand(row, 0);
        break;
    case 2:
        m_control.ExpandNodes(4, 2);
        break;
    case 3:
        m_control.ExpandNodes(4, 1);
        break;
    default:
        return;
    }
    Refresh();
}

void CBookmarkTab::FillContextMenus(QM::SDK::IContextMenuManager* pManager)
{
    m_pBookmarkMenu = pManager->CreateContextMenu(0);
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = m_pBookmarkMenu->GetItem({});
    pRoot->AddCommand(new CTabCmd(L"Go to", L"CGoToCtxCmd",
                                  [this] { m_navigator.GoTo(m_pContextBookmark, true); },
                                  m_manager.GetToolIcon(CBookmarkIcons::kJump)),
                      -1, 0);
    pRoot->AddCommand(new CTabCmd(L"Rename", L"CEditBkmkCmd", [this] { RenameSelected(); },
                                  m_manager.GetToolIcon(CBookmarkIcons::kRename)),
                      -1, 0);
    pRoot->AddCommand(new CTabCmd(L"Delete", L"CDeleteBkmkCmd",
                                  [this]
                                  {
                                      if (CBookmark* p = m_pContextBookmark)
                                          m_manager.RemoveBookmarkAt(p->GetFile(), p->GetLine());
                                  },
                                  m_manager.GetToolIcon(CBookmarkIcons::kDelete)),
                      -1, 0);
    m_pFileMenu = pManager->CreateContextMenu(0);
    pRoot = m_pFileMenu->GetItem({});
    const wchar_t* aCaptions[] = {L"Expand/Collapse", L"Expand All", L"Collapse All"};
    for (int nKind = 1; nKind <= 3; ++nKind)
        pRoot->AddCommand(new CTabCmd(aCaptions[nKind - 1], L"CBookmarkParentContextCmd",
                                      [this, nKind] { ExpandCollapse(nKind); }),
                          -1, 0);
}

void CBookmarkTab::ShowBookmarkMenu(CBookmark* pBookmark, int x, int y)
{
    m_pContextBookmark = pBookmark;
    if (QM::Base::IsAlive(m_pBookmarkMenu))
        m_pBookmarkMenu->Show(x, y, -1, static_cast<Win::COLORREF>(-1));
}

void CBookmarkTab::ShowFileMenu(int x, int y)
{
    if (QM::Base::IsAlive(m_pFileMenu))
        m_pFileMenu->Show(x, y, -1, static_cast<Win::COLORREF>(-1));
}

} // namespace QM::Editor
