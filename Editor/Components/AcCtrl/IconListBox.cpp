#include "Editor/Components/AcCtrl/IconListBox.h"

#include "Editor/Components/AcCtrl/AcListBox.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IACItem.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>

namespace QM::Editor
{

namespace
{

constexpr const char* kIconListSource = "Components\\AcCtrl\\IconListBox";
constexpr int kIconSize = 16;
// The text starts right of the icon; the highlight leaves the icon on white.
constexpr int kTextLeft = 19;
constexpr int kBackLeft = 17;

} // namespace

CIconListBox::CIconListBox() = default;

CIconListBox::~CIconListBox()
{
    m_items.Clear();
    m_nValid = QM::Base::kValidDestroyed;
}

void CIconListBox::CreateList(CACListBox* pParent)
{
    QM::Base::CheckAlive(pParent && pParent->m_nValid == QM::Base::kValidAlive, 40, kIconListSource);
    m_pOwner = pParent;
    Create(pParent, 1, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL);
}

int CIconListBox::GetRowHeight()
{
    if (m_nRowHeight == 0)
    {
        Win::CDC dc;
        const Win::SIZE size = dc.GetTextExtent(L"Ag");
        m_nRowHeight = std::max(kIconSize + 2, static_cast<int>(size.cy) + 2);
    }
    return m_nRowHeight;
}

int CIconListBox::RowsPerPage()
{
    const Win::RECT rc = GetClientRect();
    return std::max(1, static_cast<int>((rc.bottom - rc.top) / GetRowHeight()));
}

int CIconListBox::RowAt(Win::POINT point)
{
    const int nRow = m_nTop + point.y / GetRowHeight();
    return nRow < m_items.GetVisibleCount() ? nRow : -1;
}

Win::RECT CIconListBox::GetRowRect(int nRow)
{
    const Win::RECT rc = GetClientRect();
    const int nTop = (nRow - m_nTop) * GetRowHeight();
    return Win::RECT{rc.left, nTop, rc.right, nTop + GetRowHeight()};
}

void CIconListBox::SetTop(int nTop)
{
    const int nMaxTop = std::max(0, m_items.GetVisibleCount() - RowsPerPage());
    m_nTop = std::clamp(nTop, 0, nMaxTop);
    UpdateScrollBar();
    Invalidate(false);
}

void CIconListBox::ItemsChanged()
{
    const int nCount = m_items.GetVisibleCount();
    if (m_nSelected >= nCount)
        m_nSelected = -1;
    SetTop(m_nTop);
}

void CIconListBox::ScrollToTop()
{
    SetTop(0);
}

void CIconListBox::UpdateScrollBar()
{
    if (!IsWindow())
        return;
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_RANGE | Win::SIF_PAGE | Win::SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, m_items.GetVisibleCount() - 1);
    info.nPage = static_cast<Win::UINT>(RowsPerPage());
    info.nPos = m_nTop;
    SetScrollInfo(Win::SB_VERT, info, true);
}

void CIconListBox::SelectItem(int nRow)
{
    if (nRow < 0 || nRow >= m_items.GetVisibleCount())
    {
        m_nSelected = -1;
        Invalidate(false);
        return;
    }
    m_nSelected = nRow;
    if (nRow < m_nTop)
        SetTop(nRow);
    else if (nRow >= m_nTop + RowsPerPage())
        SetTop(nRow - RowsPerPage() + 1);
    Invalidate(false);
}

void CIconListBox::OnSize(Win::UINT, int, int)
{
    SetTop(m_nTop);
}

void CIconListBox::OnPaint()
{
    Win::CPaintDC dc(this);
    const Win::RECT rc = GetClientRect();
    const int nRowHeight = GetRowHeight();
    int y = 0;
    for (int nRow = m_nTop; nRow < m_items.GetVisibleCount() && y < rc.bottom; ++nRow, y += nRowHeight)
        DrawRow(dc, nRow, Win::RECT{rc.left, y, rc.right, y + nRowHeight});
    if (y < rc.bottom)
        dc.FillSolidRect(Win::RECT{rc.left, y, rc.right, rc.bottom}, Win::GetSysColor(Win::COLOR_WINDOW));
}

void CIconListBox::DrawRow(Win::CDC& dc, int nRow, const Win::RECT& rcRow)
{
    const std::shared_ptr<IACItem>& pItem = m_items.GetVisible()[static_cast<size_t>(nRow)];
    const bool bSelected = nRow == m_nSelected;
    Win::CFont itemFont;
    Win::CFont* pOldFont = nullptr;
    if (Win::HFONT hFont = pItem->GetItemFont())
    {
        itemFont = Win::CFont::FromHandle(hFont);
        pOldFont = dc.SelectObject(&itemFont);
    }
    dc.FillSolidRect(Win::RECT{rcRow.left, rcRow.top, rcRow.left + kBackLeft, rcRow.bottom},
                     Win::GetSysColor(Win::COLOR_WINDOW));
    const Win::RECT rcBack{rcRow.left + kBackLeft, rcRow.top, rcRow.right, rcRow.bottom};
    dc.FillSolidRect(rcBack, Win::GetSysColor(bSelected ? Win::COLOR_HIGHLIGHT : Win::COLOR_WINDOW));
    if (bSelected)
        dc.DrawFocusRect(&rcBack);
    const int nOldMode = dc.SetBkMode(Win::TRANSPARENT);
    const Win::COLORREF crOld =
        dc.SetTextColor(Win::GetSysColor(bSelected ? Win::COLOR_HIGHLIGHTTEXT : Win::COLOR_WINDOWTEXT));
    if (Win::HICON hIcon = pItem->GetImage())
        dc.DrawIconEx(rcRow.left, rcRow.top + (rcRow.bottom - rcRow.top - kIconSize) / 2, hIcon, kIconSize,
                      kIconSize);
    Win::RECT rcText{rcRow.left + kTextLeft, rcRow.top, rcRow.right, rcRow.bottom};
    dc.DrawText(pItem->GetText(), &rcText, Win::DT_SINGLELINE | Win::DT_VCENTER | Win::DT_NOPREFIX);
    dc.SetTextColor(crOld);
    dc.SetBkMode(nOldMode);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CIconListBox::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    const int nCount = m_items.GetVisibleCount();
    const int nLast = nCount - 1;
    const int nPage = RowsPerPage();
    switch (nChar)
    {
    case Win::VK_TAB:
    case Win::VK_RETURN:
        m_pOwner->ApplySelected();
        return;
    case Win::VK_ESCAPE:
        m_pOwner->HideList();
        return;
    case Win::VK_UP:
        SelectItem(m_nSelected <= 0 ? nLast : m_nSelected - 1);
        break;
    case Win::VK_DOWN:
        SelectItem(m_nSelected >= nLast ? 0 : m_nSelected + 1);
        break;
    // Paging wraps at the ends, as the arrows do.
    case Win::VK_PRIOR:
        SelectItem(m_nSelected <= 0 ? nLast : std::max(0, m_nSelected - nPage));
        break;
    case Win::VK_NEXT:
        SelectItem(m_nSelected >= nLast ? 0 : std::min(nLast, m_nSelected + nPage));
        break;
    case Win::VK_HOME:
        SelectItem(0);
        break;
    case Win::VK_END:
        SelectItem(nLast);
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    m_pOwner->ShowDescription();
}

void CIconListBox::OnLButtonDown(Win::UINT, Win::POINT point)
{
    const int nRow = RowAt(point);
    if (nRow >= 0)
        SelectItem(nRow);
    m_pOwner->FocusView();
    m_pOwner->ShowDescription();
}

void CIconListBox::OnLButtonDblClk(Win::UINT, Win::POINT point)
{
    const int nRow = RowAt(point);
    if (nRow >= 0)
        SelectItem(nRow);
    m_pOwner->ApplySelected();
}

bool CIconListBox::OnMouseWheel(Win::UINT, short zDelta, Win::POINT)
{
    SetTop(m_nTop - zDelta / 120 * 3);
    return true;
}

void CIconListBox::OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd*)
{
    switch (nSBCode)
    {
    case Win::SB_LINEUP:
        SetTop(m_nTop - 1);
        break;
    case Win::SB_LINEDOWN:
        SetTop(m_nTop + 1);
        break;
    case Win::SB_PAGEUP:
        SetTop(m_nTop - RowsPerPage());
        break;
    case Win::SB_PAGEDOWN:
        SetTop(m_nTop + RowsPerPage());
        break;
    case Win::SB_THUMBPOSITION:
    case Win::SB_THUMBTRACK:
        SetTop(static_cast<int>(nPos));
        break;
    default:
        break;
    }
    m_pOwner->FocusView();
}

} // namespace QM::Editor
