#include "Synx/Components/Todo/TodoTab.h"

#include "Synx/Components/Todo/TodoManager.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

constexpr unsigned kVkReturn = 13;
// Icons, grey expand boxes, row lines, a printable key clicks the selected row.
constexpr unsigned kTreeFlags = TCF_ICONS | TCF_GREYBOXES | TCF_KEYCLICK | TCF_ROWLINES;

} // namespace

// CTodoTreeDataAdapter ------------------------------------------------------------------------------

std::vector<std::wstring> CTodoTreeDataAdapter::GetColumnTexts(const STodoItem& value)
{
    if (value.IsFile())
        return {value.m_strFile, L""};
    // The item keeps the line from 0, as the document counts it (and the stored list holds it); the
    // column shows it as the gutter numbers it, from 1.
    return {value.m_strText, std::to_wstring(value.m_nLine + 1)};
}

STodoItem CTodoTreeDataAdapter::MakeItem(std::vector<std::wstring>)
{
    return {};
}

Win::HICON CTodoTreeDataAdapter::GetIcon(bool, const STodoItem& value)
{
    if (!m_pManager)
        return nullptr;
    return value.IsFile() ? m_pManager->GetFileIcon() : m_pManager->GetTaskIcon();
}

void CTodoTreeDataAdapter::OnDblClick(const STodoItem& value, int)
{
    if (m_pManager && !value.IsFile())
        m_pManager->GoToItem(value);
}

void CTodoTreeDataAdapter::OnContextMenu(const STodoItem& value, int, int x, int y)
{
    if (!m_pManager || !m_pBar)
        return;
    Win::POINT pt{x, y};
    m_pBar->ClientToScreen(&pt);
    if (value.IsFile())
        m_pManager->ShowFileMenu(pt.x, pt.y);
    else
        m_pManager->ShowItemMenu(value, pt.x, pt.y);
}

bool CTodoTreeDataAdapter::OnKey(iterator node, unsigned nKey)
{
    if (nKey != kVkReturn || !m_pManager || !node.node || node->IsFile())
        return false;
    m_pManager->GoToItem(*node);
    return true;
}

// CTodoTab --------------------------------------------------------------------------------------------

CTodoTab::CTodoTab(CTodoManager* pManager) : m_pManager(pManager)
{
    m_control.GetAdapter().Bind(pManager, this);
}

CTodoTab::~CTodoTab()
{
    if (IsWindow())
        DestroyWindow();
}

void CTodoTab::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CTodoTab::Create(Win::CWnd* pParent)
{
    if (!CWnd::Create(pParent, 0, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE, L"TODO"))
        return 0;
    if (!m_control.Create(&m_model, {L"Task", L"Line"}, kTreeFlags, Win::WS_CHILD | Win::WS_VISIBLE,
                          Win::RECT{0, 0, 100, 100}, this))
        return 0;
    return 1;
}

void CTodoTab::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    const Win::RECT rc = GetClientRect();
    m_control.Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CTodoTab::OnSetFocus(Win::CWnd*)
{
    if (m_control.GetWnd().IsWindow())
        m_control.GetWnd().SetFocus();
}

bool CTodoTab::PreTranslateMessage(Win::MSG* pMsg)
{
    // Keys typed while the bar itself has the focus go to the list.
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && m_control.GetWnd().IsWindow())
    {
        m_control.OnKeyDown(static_cast<int>(pMsg->wParam));
        return true;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

CTodoTab::TModel::iterator CTodoTab::FindFile(const std::wstring& sPath) const
{
    for (TModel::iterator file = m_model.begin(); file.node; file = TModel::next_sibling(file))
        if (file->m_strFile == sPath)
            return file;
    return TModel::iterator();
}

bool CTodoTab::HasItems(TModel::iterator file, const std::vector<STodoItem>& aItems)
{
    if (TModel::number_of_children(file) != aItems.size())
        return false;
    // The rows stand in the order AppendSorted gives: by line and column, equal ones as they came.
    std::vector<const STodoItem*> aSorted;
    aSorted.reserve(aItems.size());
    for (const STodoItem& item : aItems)
        aSorted.push_back(&item);
    std::stable_sort(aSorted.begin(), aSorted.end(),
                     [](const STodoItem* pA, const STodoItem* pB) { return *pA < *pB; });
    TModel::iterator row = TModel::first_child(file);
    for (const STodoItem* pItem : aSorted)
    {
        if (!row.node || !(*row == *pItem))
            return false;
        row = TModel::next_sibling(row);
    }
    return true;
}

void CTodoTab::SetFileItems(const std::wstring& sPath, const std::vector<STodoItem>& aItems)
{
    TModel::iterator file = FindFile(sPath);
    if (!file.node && aItems.empty())
        return;
    // The parse after each key hands over the file's whole list, mostly as it was: the same rows
    // are not taken down and put up again, nor the bar laid out and repainted for them.
    if (file.node && !aItems.empty() && HasItems(file, aItems))
        return;
    if (file.node && aItems.empty())
        m_model.Erase(file);
    else
    {
        if (file.node)
        {
            // The file row and its expanded state stay; each task row that goes is announced, so
            // that the control lets go of it (and of a selection on it).
            while (TModel::number_of_children(file) > 0)
                m_model.Erase(TModel::first_child(file));
        }
        else
            file = m_model.AppendSorted(TModel::iterator(), STodoItem{sPath, L"", -1, -1});
        for (const STodoItem& item : aItems)
            m_model.AppendSorted(file, item);
    }
    Relayout();
}

void CTodoTab::RemoveFiles(const std::vector<std::wstring>& aPaths)
{
    for (const std::wstring& sPath : aPaths)
        if (TModel::iterator file = FindFile(sPath); file.node)
            m_model.Erase(file);
    Relayout();
}

void CTodoTab::ExecuteTreeAction(int nAction)
{
    switch (nAction)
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
    Relayout();
}

void CTodoTab::Relayout()
{
    if (!m_control.GetWnd().IsWindow())
        return;
    m_control.ComputeColumnWidths();
    m_control.Invalidate();
}

} // namespace QM::SyntaxParser
