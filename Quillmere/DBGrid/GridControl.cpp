#include "Quillmere/DBGrid/GridControl.h"

#include "Quillmere/DBGrid/DBGridImpl.h"
#include "Quillmere/DBGrid/DBGridItems.h"
#include "Win/Gui/Clipboard.h"

#include <algorithm>

using namespace Win;

namespace
{
constexpr int kColumnWidth = 140;
constexpr int kPageRows = 20;
} // namespace

CGridControl::CGridControl(CWnd* pParent, QM::SDK::IHotKeyManager* pHotKeys)
    : m_pGrid(std::make_unique<CDBGridImpl>(this, pHotKeys)), m_pParent(pParent)
{
    if (!m_pGrid->CreateGrid(pParent, 1, RECT{}, WS_CHILD | WS_VISIBLE))
        return;
}

CGridControl::~CGridControl()
{
    if (m_pGrid && m_pGrid->IsWindow())
    {
        // Destroying the window here must not come back to delete this control again.
        std::unique_ptr<CDBGridImpl> pGrid = std::move(m_pGrid);
        pGrid->WindowGoneWithoutControl();
        pGrid->DestroyWindow();
    }
}

void CGridControl::WindowGone()
{
    delete this;
}

CDBGridImpl* CGridControl::GetGridWindow() const
{
    return m_pGrid && m_pGrid->IsWindow() ? m_pGrid.get() : nullptr;
}

void CGridControl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    if (CDBGridImpl* pGrid = GetGridWindow())
    {
        pGrid->MoveWindow(RECT{nLeft, nTop, nRight, nBottom}, true);
        pGrid->Invalidate();
    }
}

bool CGridControl::Show(int nShowCommand)
{
    CDBGridImpl* pGrid = GetGridWindow();
    if (!pGrid)
        return false;
    const bool bWasVisible = pGrid->IsWindowVisible();
    pGrid->ShowWindow(nShowCommand);
    return bWasVisible;
}

void CGridControl::AddColumn(int nKind, const std::wstring& sCaption)
{
    m_pGrid->InsertColumn(-1, sCaption, kColumnWidth, [nKind] { return MakeDBGridItem(nKind); });
}

void CGridControl::SetDataHandler(std::int64_t nRowCount, QM::SDK::IDBDataHandler* pHandler)
{
    if (m_nSortColumn >= 0)
        m_pGrid->SetSortColumn(m_nSortColumn, m_bSortAscending);
    m_pGrid->SetHandler(pHandler);
    m_pGrid->SetVirtualRows(int(std::uint32_t(std::uint64_t(nRowCount) & 0xFFFFFFFFu)));
    m_pGrid->ResetNewRow(true);
    if (m_pParent && m_pParent->IsWindow())
        m_pParent->SendMessage(QM::SDK::kGridDataHandlerSetMessage, 0, 0);
}

void CGridControl::RemoveAllColumns()
{
    m_pGrid->DeleteAllColumns();
}

int CGridControl::GetCurrentRow()
{
    return m_pGrid->GetCurRow();
}

int CGridControl::GetRowCount()
{
    return m_pGrid->GetVirtualRowCount();
}

template <class F> void CGridControl::MoveTo(F target)
{
    if (m_pGrid->GetVirtualRowCount() <= 0 || !m_pGrid->Commit())
        return;
    const int nCount = m_pGrid->GetVirtualRowCount();
    if (nCount <= 0)
        return;
    const int nRow = std::clamp(target(m_pGrid->GetCurRow(), nCount - 1), 0, nCount - 1);
    m_pGrid->SelectRow(nRow, m_pGrid->GetCurColumn());
}

void CGridControl::MoveFirst()
{
    MoveTo([](int, int) { return 0; });
}

void CGridControl::MovePageUp()
{
    MoveTo([](int nRow, int) { return nRow - kPageRows; });
}

void CGridControl::MovePrevious()
{
    MoveTo([](int nRow, int) { return nRow - 1; });
}

void CGridControl::MoveNext()
{
    MoveTo([](int nRow, int) { return nRow + 1; });
}

void CGridControl::MovePageDown()
{
    MoveTo([](int nRow, int) { return nRow + kPageRows; });
}

void CGridControl::MoveLast()
{
    MoveTo([](int, int nLast) { return nLast; });
}

void CGridControl::DeleteSelected()
{
    if (m_pGrid->GetNewRow() >= 0)
        m_pGrid->DropNewRow();
    else
        m_pGrid->DeleteSelectedRows();
}

void CGridControl::Refresh()
{
    if (m_pGrid->GetNewRow() >= 0)
        m_pGrid->DropNewRow();
    else if (QM::SDK::IDBDataHandler* pHandler = m_pGrid->GetHandler())
    {
        CWaitCursor wait;
        pHandler->Requery(nullptr, 0);
    }
}

bool CGridControl::IsEditing()
{
    return m_pGrid->GetNewRow() >= 0 || m_pGrid->IsEditing();
}

bool CGridControl::EditCurrent()
{
    const int nRow = m_pGrid->GetCurRow();
    if (nRow < 0)
        return false;
    m_pGrid->EditItem(nRow, std::max(0, m_pGrid->GetCurColumn()));
    return true;
}

void CGridControl::Post()
{
    if (m_pGrid->IsReadOnly())
        return;
    if (m_pGrid->IsEditing() && !m_pGrid->EndEditItem(true))
        return;
    if (m_pGrid->GetNewRow() >= 0)
        m_pGrid->Commit();
}

void CGridControl::CancelEdit()
{
    if (m_pGrid->GetNewRow() >= 0)
        m_pGrid->DropNewRow();
    else
        m_pGrid->CancelCellEdit();
}

int CGridControl::AddRow()
{
    return m_pGrid->AddNewRow();
}

void CGridControl::SetReadOnly(bool bReadOnly)
{
    m_pGrid->SetReadOnly(bReadOnly);
}

void CGridControl::Clear()
{
    m_pGrid->ResetNewRow(false);
    m_pGrid->DeleteAllColumns();
    m_pGrid->SetVirtualRows(0);
}

bool CGridControl::HasSelection()
{
    for (const Kit::SGridRange& block : m_pGrid->GetSelectedBlocks())
        if (block.nRight >= block.nLeft)
            return true;
    return false;
}

void CGridControl::CopySelection()
{
    const std::wstring sText = m_pGrid->SelectionText();
    EmptyClipboard();
    if (!sText.empty())
        SetClipboardText(sText);
}

void CGridControl::GetSort(int& nColumn, bool& bAscending)
{
    nColumn = m_nSortColumn;
    bAscending = m_bSortAscending;
}
