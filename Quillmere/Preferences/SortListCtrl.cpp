#include "Quillmere/Preferences/SortListCtrl.h"

#include "Kit/VirtualListCtrl.h"
#include "Lib/helpers/PathHelpers.h"

#include <algorithm>

namespace QM::SDK
{

namespace
{

struct SRow
{
    Win::UINT_PTR nData = 0;
    std::vector<std::wstring> aTexts;
    std::wstring sKey;
};

bool IsNumberColumn(int nColumn)
{
    return nColumn == 2 || nColumn == 3;
}

} // namespace

void CSortListCtrlImpl::OnItemAreaDoubleClick(Win::POINT)
{
    if (Win::CWnd* pParent = GetParent())
    {
        Kit::NMHDR hdr{GetSafeHwnd(), Win::UINT_PTR(GetDlgCtrlID()), Kit::NM_DBLCLK};
        pParent->SendMessage(Win::WM_NOTIFY, Win::WPARAM(GetDlgCtrlID()), reinterpret_cast<Win::LPARAM>(&hdr));
    }
}

bool CSortListCtrlImpl::CreateIn(Win::CWnd* pParent)
{
    return CreateList(pParent, 1, Win::RECT{},
                      Win::WS_CHILD | Win::WS_VISIBLE | Kit::LVS_REPORT | Kit::LVS_SHOWSELALWAYS);
}

void CSortListCtrlImpl::Sort(int nColumn, bool, bool bAdd)
{
    Win::CWaitCursor wait;
    if (nColumn < 0)
        return;
    int nDirection = 1;
    if (std::size_t(nColumn) < m_aDirections.size())
    {
        int& nStored = m_aDirections[std::size_t(nColumn)];
        nStored = nStored == 1 ? 0 : 1;
        nDirection = nStored;
    }
    else
        m_aDirections.resize(std::size_t(nColumn) + 1, 1);
    SetSortColumn(nColumn, nDirection == 1, bAdd);
    m_nLastColumn = nColumn;
    m_nLastDirection = nDirection;
    SortRows();
}

void CSortListCtrlImpl::Resort(bool bKeep)
{
    if (!bKeep)
    {
        RemoveSortColumn();
        return;
    }
    SortRows();
}

void CSortListCtrlImpl::SortRows()
{
    const int nColumns = GetColumnCount();
    if (m_nLastColumn < 0 || m_nLastColumn >= nColumns)
        return;
    std::vector<SRow> aRows;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        SRow row;
        row.nData = GetItemData(i);
        for (int c = 0; c < nColumns; ++c)
            row.aTexts.push_back(GetItemText(i, c));
        row.sKey = row.aTexts[std::size_t(m_nLastColumn)];
        aRows.push_back(std::move(row));
    }
    const bool bNumbers = IsNumberColumn(m_nLastColumn);
    const bool bAscending = m_nLastDirection == 1;
    std::sort(aRows.begin(), aRows.end(),
              [&](const SRow& a, const SRow& b)
              {
                  const bool bLess = bNumbers ? WideToInt(a.sKey) < WideToInt(b.sKey) : a.sKey < b.sKey;
                  const bool bGreater = bNumbers ? WideToInt(b.sKey) < WideToInt(a.sKey) : b.sKey < a.sKey;
                  return bAscending ? bLess : bGreater;
              });
    SetRedraw(false);
    DeleteAllItems();
    for (std::size_t i = 0; i < aRows.size(); ++i)
    {
        const int nItem = InsertItem(int(i), aRows[i].aTexts.empty() ? std::wstring() : aRows[i].aTexts[0], 1);
        for (int c = 0; c < nColumns; ++c)
            SetItemText(nItem, c, aRows[i].aTexts[std::size_t(c)]);
        SetItemData(nItem, aRows[i].nData);
    }
    SetRedraw(true);
}

} // namespace QM::SDK
