#include "Quillmere/DBGrid/DBGridImpl.h"

#include "Polyglot/Polyglot.h"
#include "Quillmere/DBGrid/BlowEditDlg.h"
#include "Quillmere/DBGrid/DBGridItems.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Win/Gui/Image.h"

using namespace Win;
using QM::Polyglot::CPolyglot;

// The row marker is compiled into this static library: its registration must be asked for
// (from outside any namespace, as the toolkit requires).
static void RegisterGridResources()
{
    static const bool s_bDone = [] {
        WIN_REGISTER_RESOURCES(DBGridResources);
        return true;
    }();
    (void)s_bDone;
}

namespace
{

// Rows of copied text: the clipboard of this platform breaks lines with LF.
constexpr const wchar_t* kCopyLineBreak = L"\n";
constexpr const wchar_t* kCopyCellSeparator = L", ";

// One row handed to the data handler.
class CDBItem : public QM::SDK::IDBItem
{
public:
    struct SField
    {
        std::wstring sName;
        VARIANT value;
        DWORD dwData = 0;
    };
    explicit CDBItem(int nRow) : m_nRow(nRow) {}
    void Add(SField field) { m_aFields.push_back(std::move(field)); }

    int GetFieldCount() override { return int(m_aFields.size()); }
    bool GetField(int nIndex, std::wstring& sName, VARIANT& value, DWORD& dwData) override
    {
        if (nIndex < 0 || nIndex >= int(m_aFields.size()))
            return false;
        const SField& field = m_aFields[std::size_t(nIndex)];
        sName = field.sName;
        value = field.value;
        dwData = field.dwData;
        return true;
    }
    int GetRow() override { return m_nRow; }

private:
    int m_nRow;
    std::vector<SField> m_aFields;
};

} // namespace

CDBGridImpl::CDBGridImpl(CGridControl* pControl, QM::SDK::IHotKeyManager* pHotKeys)
    : m_pControl(pControl), m_pHotKeys(pHotKeys)
{
    RegisterGridResources();
    SetDefaultItemFactory([] { return std::make_unique<CDBGridItemString>(); });
    EnableVirtualMode([this](int nRow, int nColumn, VARIANT& value, DWORD& dwData)
                      { return GetCell(nRow, nColumn, value, dwData); });
}

CDBGridImpl::~CDBGridImpl() = default;

void CDBGridImpl::PostNcDestroy()
{
    // The control goes with its window (and this window with the control).
    if (CGridControl* pControl = std::exchange(m_pControl, nullptr))
        pControl->WindowGone();
}

bool CDBGridImpl::GetCell(int nRow, int nColumn, VARIANT& value, DWORD& dwData) const
{
    if (!m_pHandler)
        return false;
    const bool bOk = m_pHandler->GetFieldValue(nRow, nColumn, value, dwData, true);
    if (nRow == m_nNewRow)
        if (const auto it = m_newRowValues.find(nColumn); it != m_newRowValues.end())
            value = it->second;
    return bOk;
}

void CDBGridImpl::OnDrawRowHeader(CDC* pDC, int nRow, RECT rect)
{
    if (nRow == m_nNewRow)
        m_marker.Draw(pDC, rect.left + 4, rect.top + 4, 7, 9, 0, 0, kMarkerTransparent);
}

void CDBGridImpl::RestoreSortIndicator()
{
    if (!m_pHandler)
        return;
    bool bAscending = true;
    const int nColumn = m_pHandler->GetSortColumn(bAscending);
    if (nColumn >= 0)
        SetSortColumn(nColumn, bAscending);
    else
        RemoveSortColumn();
}

void CDBGridImpl::SelectRow(int nRow, int nColumn)
{
    SetCurSel(nRow, nColumn, true);
}

int CDBGridImpl::AddNewRow()
{
    if (m_nNewRow >= 0)
        return m_nNewRow;
    CWaitCursor wait;
    const int nColumn = std::max(0, GetCurColumn());
    m_nRowBeforeNew = GetCurRow();
    m_nColumnBeforeNew = GetCurColumn();
    m_nNewRow = GetVirtualRowCount();
    m_bNewRowModified = false;
    m_newRowValues.clear();
    if (m_pHandler)
        m_pHandler->PrepareNewRecord(m_nNewRow);
    SetVirtualRows(m_nNewRow + 1);
    SelectRow(m_nNewRow, nColumn);
    RestoreSortIndicator();
    return m_nNewRow;
}

void CDBGridImpl::ResetNewRow(bool bDiscard)
{
    m_nNewRow = -1;
    m_bNewRowModified = false;
    m_newRowValues.clear();
    if (bDiscard && m_pHandler)
        m_pHandler->DiscardNewRecords();
}

void CDBGridImpl::DropNewRow()
{
    if (m_nNewRow < 0)
        return;
    // The cell that was current before the pending row came, when it is still there.
    const int nRow = m_nRowBeforeNew;
    const int nColumn = m_nColumnBeforeNew;
    EndEditItem(false);
    ResetNewRow(true);
    SetVirtualRows(std::max(0, GetVirtualRowCount() - 1));
    if (nRow >= 0 && nRow < GetVirtualRowCount())
        SetCurSel(nRow, nColumn, false);
    RestoreSortIndicator();
    InvalidateRow(-1);
}

void CDBGridImpl::ShowStoreError(const std::wstring& sError)
{
    // The box takes the focus: an open editor stays open meanwhile.
    m_bAfterError = true;
    MessageBox(this, sError, {}, MB_OK | MB_ICONERROR);
}

bool CDBGridImpl::Commit()
{
    if (IsReadOnly() || !m_pHandler)
        return true;
    CWaitCursor wait;
    int nRow = m_nNewRow;
    if (nRow < 0)
    {
        const std::vector<Kit::SGridRange> blocks = GetSelectedBlocks();
        if (blocks.empty())
            return true;
        nRow = blocks.back().nBottom;
    }
    // An open editor's text goes into its cell first; a text the cell refuses stops the commit.
    if (IsEditing() && GetEditRow() == nRow && !EndEditItem(true))
        return false;
    CDBItem item(nRow);
    for (int nColumn = 0; nColumn < GetColumnCount(); ++nColumn)
    {
        CDBItem::SField field;
        field.sName = GetColumnName(nColumn);
        GetCell(nRow, nColumn, field.value, field.dwData);
        item.Add(std::move(field));
    }
    std::wstring sError;
    if (m_nNewRow >= 0)
    {
        if (!m_pHandler->InsertRecord(&item, sError))
        {
            ShowStoreError(sError);
            return false;
        }
        ResetNewRow(false);
        RefreshAfterStore();
        return true;
    }
    if (!m_pHandler->UpdateRecord(&item, sError))
    {
        ShowStoreError(sError);
        return false;
    }
    RefreshAfterStore();
    return true;
}

void CDBGridImpl::RefreshAfterStore()
{
    if (!m_pHandler)
        return;
    const int nRow = GetCurRow();
    const int nColumn = GetCurColumn();
    m_pHandler->Requery(nullptr, 0);
    if (nRow >= 0 && nRow < GetVirtualRowCount())
        SelectRow(nRow, nColumn);
    RestoreSortIndicator();
}

bool CDBGridImpl::LeaveNewRow()
{
    if (!m_bNewRowModified)
    {
        DropNewRow();
        return false;
    }
    const int nColumn = GetCurColumn();
    if (Commit())
        return true;
    if (m_nNewRow >= 0)
        SelectRow(m_nNewRow, nColumn);
    return false;
}

bool CDBGridImpl::OnBeforeClick(int nRow, int)
{
    if (m_nNewRow < 0 || nRow == m_nNewRow)
        return true;
    return LeaveNewRow();
}

void CDBGridImpl::OnHeaderClick(int nColumn, bool bAscending)
{
    CWaitCursor wait;
    if (m_pControl)
        m_pControl->RememberSort(nColumn, bAscending);
    SetSortColumn(nColumn, bAscending);
    ClearSelection();
    if (IsWindow() && m_pHandler)
    {
        m_pHandler->SetSort(nColumn, bAscending);
        // Every row is fetched again.
        SetVirtualRows(GetVirtualRowCount());
        InvalidateRow(-1);
    }
}

bool CDBGridImpl::OnGridKeyDown(UINT nVirtKey, bool bCtrl, bool bShift)
{
    if (nVirtKey == VK_DELETE && !bCtrl && !bShift)
    {
        if (!IsReadOnly() && !IsEditing())
            DeleteSelectedRows();
        return true;
    }
    if ((bCtrl && !bShift && (nVirtKey == 'C' || nVirtKey == VK_INSERT)))
    {
        if (m_pControl)
            m_pControl->CopySelection();
        return true;
    }
    if (nVirtKey == VK_DOWN && !bCtrl && !bShift && !IsReadOnly() && GetVirtualRowCount() > 0 &&
        GetCurRow() == GetVirtualRowCount() - 1)
    {
        const int nColumn = GetCurColumn();
        if (m_nNewRow >= 0 && !Commit())
        {
            if (m_nNewRow >= 0)
                SelectRow(m_nNewRow, nColumn);
            return true;
        }
        AddNewRow();
        return true;
    }
    if (m_nNewRow >= 0 && GetCurRow() == m_nNewRow &&
        (nVirtKey == VK_UP || nVirtKey == VK_PRIOR || (bCtrl && nVirtKey == VK_HOME)))
        return !LeaveNewRow();
    return false;
}

bool CDBGridImpl::OnBeginEdit(Kit::CGridItem* pItem)
{
    if (!m_pHandler)
        return false;
    m_pHandler->GetFieldLength(pItem->GetColumn(), pItem->m_nTextLimit);
    if (pItem->m_value.IsEmpty())
        m_pHandler->GetDefaultValue(pItem->GetColumn(), pItem->m_value);
    return !pItem->m_value.IsEmpty();
}

void CDBGridImpl::CellChanged(int nRow, int nColumn, const VARIANT& value)
{
    if (m_bCancelling || !m_pHandler)
        return;
    if (m_nNewRow >= 0)
    {
        // The pending row is stored whole when it is committed.
        if (nRow == m_nNewRow)
        {
            m_newRowValues[nColumn] = value;
            m_bNewRowModified = true;
        }
        return;
    }
    CWaitCursor wait;
    std::wstring sError;
    if (!m_pHandler->UpdateField(nRow, nColumn, value, sError))
        ShowStoreError(sError);
    InvalidateRow(nRow);
}

void CDBGridImpl::OnItemChanged(Kit::CGridItem* pItem)
{
    CellChanged(pItem->GetRow(), pItem->GetColumn(), pItem->m_value);
}

void CDBGridImpl::OnEditRejected(Kit::CGridItem* pItem)
{
    // Integer cells check their text; each rejected attempt says so once.
    if (dynamic_cast<CDBGridItemInt*>(pItem))
    {
        m_bAfterError = true;
        MessageBox(this, CPolyglot::LoadStr(L"Invalid format!"), {}, MB_OK | MB_ICONWARNING);
    }
}

void CDBGridImpl::OnButtonClicked(Kit::CGridItem* pItem)
{
    if (IsReadOnly() || !dynamic_cast<CDBGridItemBlow*>(pItem))
        return;
    CBlowEditDlg dlg(m_pHotKeys);
    dlg.SetText(pItem->m_value.vt == VT_BSTR ? pItem->m_value.bstrVal : std::wstring());
    if (dlg.DoModal() != IDOK)
        return;
    CellChanged(pItem->GetRow(), pItem->GetColumn(), VARIANT::FromString(dlg.GetText()));
}

void CDBGridImpl::CancelCellEdit()
{
    m_bCancelling = true;
    EndEditItem(false);
    m_bCancelling = false;
    if (GetCurRow() >= 0 && GetCurColumn() >= 0)
    {
        // Read the cell again, allowing the handler to load it.
        MakeItem(GetCurRow(), GetCurColumn());
        InvalidateRow(GetCurRow());
    }
}

void CDBGridImpl::DeleteSelectedRows()
{
    if (IsReadOnly() || !m_pHandler)
        return;
    if (MessageBox(this, CPolyglot::LoadStr(L"Do you want delete records?"), {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::vector<Kit::SGridRange> blocks = GetSelectedBlocks();
    // Block by block, top to bottom; a row in two blocks is deleted once.
    std::vector<int> aRows;
    for (const Kit::SGridRange& block : blocks)
        for (int nRow = block.nTop; nRow <= block.nBottom; ++nRow)
            if (std::find(aRows.begin(), aRows.end(), nRow) == aRows.end())
                aRows.push_back(nRow);
    int nDeleted = 0;
    {
        CWaitCursor wait;
        for (const int nRow : aRows)
        {
            if (!m_pHandler->DeleteRecord(nRow))
                break;
            ++nDeleted;
        }
        if (nDeleted > 0)
        {
            m_pHandler->Requery(nullptr, 0);
            if (!blocks.empty() && GetVirtualRowCount() > 0)
                SelectRow(std::min(blocks.front().nTop, GetVirtualRowCount() - 1), blocks.front().nLeft);
        }
    }
    RestoreSortIndicator();
    SetFocus();
}

std::wstring CDBGridImpl::SelectionText() const
{
    std::wstring sText;
    for (const Kit::SGridRange& block : GetSelectedBlocks())
    {
        std::wstring sBlock;
        for (int nRow = block.nTop; nRow <= block.nBottom; ++nRow)
        {
            if (nRow > block.nTop)
                sBlock += kCopyLineBreak;
            for (int nColumn = block.nLeft; nColumn <= block.nRight; ++nColumn)
            {
                if (nColumn > block.nLeft)
                    sBlock += kCopyCellSeparator;
                if (std::unique_ptr<Kit::CGridItem> pItem = MakeItem(nRow, nColumn))
                    sBlock += pItem->FormatItem();
            }
        }
        sText += sBlock;
    }
    return sText;
}
