#include "Plugins/MySQL/ToolbarButtoms.h"

#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IGridControl.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/SQLTableView.h"

namespace DbDesk
{

namespace
{

// Runs the update and keeps what it throws from the host's idle-time update: the command is
// then left as it was, or disabled when bDisable.
template <class TFn> void Guarded(Win::CCmdUI* pCmdUI, bool bDisable, TFn fn)
{
    if (!pCmdUI)
        return;
    try
    {
        fn();
    }
    catch (...)
    {
        if (bDisable)
            pCmdUI->Enable(0);
    }
}

} // namespace

// CToolbarButtom ----------------------------------------------------------------------------------

CToolbarButtom::CToolbarButtom(QM::SDK::IApplication* pApplication, QM::SDK::IChildFrame* pChildFrame,
                               QM::SDK::IDocument* pDocument, const std::wstring& sCaption)
    : m_sCaption(sCaption), m_pDocument(pDocument), m_pApplication(pApplication), m_pChildFrame(pChildFrame)
{
}

CSQLTableDocument* CToolbarButtom::TableDocument() const
{
    return QM::Base::IsAlive(m_pDocument) ? dynamic_cast<CSQLTableDocument*>(m_pDocument) : nullptr;
}

ISQLDocument* CToolbarButtom::SqlDocument() const
{
    return QM::Base::IsAlive(m_pDocument) ? dynamic_cast<ISQLDocument*>(m_pDocument) : nullptr;
}

CSQLTableView* CToolbarButtom::StructureView() const
{
    CSQLTableDocument* pDocument = TableDocument();
    return pDocument ? pDocument->GetStructureView() : nullptr;
}

// CBitmapImplButtom -------------------------------------------------------------------------------

CBitmapImplButtom::CBitmapImplButtom(QM::SDK::IApplication* pApplication, QM::SDK::IChildFrame* pChildFrame,
                                     QM::SDK::IDocument* pDocument, const std::wstring& sCaption, int nBitmapId)
    : CToolbarButtom(pApplication, pChildFrame, pDocument, sCaption), m_nBitmapId(nBitmapId)
{
}

Win::CBitmap* CBitmapImplButtom::GetIcon()
{
    if (m_nBitmapId == ButtomBitmap::kNone)
        return nullptr;
    if (!m_bBitmapTried)
    {
        m_bBitmapTried = true;
        auto pBitmap = std::make_unique<Win::CBitmap>();
        if (pBitmap->LoadBitmap(Win::UINT(m_nBitmapId), L"MySQL"))
            m_pBitmap = std::move(pBitmap);
    }
    return m_pBitmap.get();
}

void CBitmapImplButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->NewField();
}

// Table document commands -------------------------------------------------------------------------

void CRefreshButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->Refresh();
}

void CRefreshButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, false,
            [&]
            {
                CSQLTableDocument* pDocument = TableDocument();
                pCmdUI->Enable(pDocument && !pDocument->HasUncompiledChanges() ? 1 : 0);
            });
}

void CEditFieldButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->EditFocusedField();
}

void CEditFieldButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, false,
            [&]
            {
                if (CSQLTableDocument* pDocument = TableDocument())
                    pCmdUI->Enable(pDocument->CanEditField() ? 1 : 0);
            });
}

void CCompeteButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->Compile(true);
}

void CCompeteButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, false,
            [&]
            {
                if (CSQLTableDocument* pDocument = TableDocument())
                    pCmdUI->Enable(pDocument->HasUncompiledChanges() ? 1 : 0);
            });
}

void CRemoveButtom::Execute(int)
{
    CSQLTableDocument* pDocument = TableDocument();
    CSQLTableView* pView = StructureView();
    if (!pDocument || !pView)
        return;
    std::vector<int> aRows;
    pView->GetSelectedFields(aRows);
    for (std::size_t i = 0; i < aRows.size(); ++i)
        if (!pDocument->RemoveField(aRows[i], i == 0, true))
            break;
}

void CRemoveButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, false,
            [&]
            {
                CSQLTableView* pView = StructureView();
                pCmdUI->Enable(pView && pView->GetFocusedField() >= 0 ? 1 : 0);
            });
}

void CCopyFieldButtom::Execute(int)
{
    if (CSQLTableView* pView = StructureView())
        pView->CopySelection();
}

void CCopyFieldButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, true,
            [&]
            {
                CSQLTableView* pView = StructureView();
                pCmdUI->Enable(pView && pView->HasSelectedField() ? 1 : 0);
            });
}

void CFieldToolbarButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->ShowFields();
}

void CFieldToolbarButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, true,
            [&]
            {
                CSQLTableDocument* pDocument = TableDocument();
                pCmdUI->Enable(pDocument ? 1 : 0);
                pCmdUI->SetCheck(pDocument && pDocument->GetViewMode() != CSQLTableDocument::kData ? 1 : 0);
            });
}

void CDataToolbarButtom::Execute(int)
{
    if (CSQLTableDocument* pDocument = TableDocument())
        pDocument->ShowData();
}

void CDataToolbarButtom::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, true,
            [&]
            {
                CSQLTableDocument* pDocument = TableDocument();
                pCmdUI->Enable(pDocument ? 1 : 0);
                pCmdUI->SetCheck(pDocument && pDocument->GetViewMode() == CSQLTableDocument::kData ? 1 : 0);
            });
}

// Grid commands -----------------------------------------------------------------------------------

CGridButtomBase::CGridButtomBase(QM::SDK::IApplication* pApplication, QM::SDK::IGridControl* pGrid,
                                 QM::SDK::IChildFrame* pChildFrame, QM::SDK::IDocument* pDocument,
                                 const std::wstring& sCaption, int nBitmapId)
    : CBitmapImplButtom(pApplication, pChildFrame, pDocument, sCaption, nBitmapId), m_pGrid(pGrid)
{
}

CGridButtomBase::CGridButtomBase(QM::SDK::IApplication* pApplication, ISQLQueryController* pSqlController,
                                 QM::SDK::IGridControl* pGrid, QM::SDK::IChildFrame* pChildFrame,
                                 QM::SDK::IDocument* pDocument, const std::wstring& sCaption, int nBitmapId)
    : CBitmapImplButtom(pApplication, pChildFrame, pDocument, sCaption, nBitmapId), m_pGrid(pGrid),
      m_pSqlController(pSqlController)
{
}

void CGridButtomBase::UpdateUI(Win::CCmdUI* pCmdUI)
{
    Guarded(pCmdUI, false,
            [&]
            {
                SGridState state;
                if (m_pGrid)
                {
                    state.nRow = m_pGrid->GetCurrentRow();
                    state.nRows = m_pGrid->GetRowCount();
                    state.bEditing = m_pGrid->IsEditing();
                }
                pCmdUI->Enable(IsEnabled(state) ? 1 : 0);
            });
}

ISQLResultPaging* CGridButtomBase::LimitTarget() const
{
    if (ISQLDocument* pDocument = SqlDocument())
        return pDocument;
    return m_pSqlController;
}

void CGridButtomBase::LimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) const
{
    nOffset = 0;
    nLimit = 0;
    nTotal = 0;
    ISQLResultPaging* pSource = m_pSqlController ? m_pSqlController : SqlDocument();
    if (pSource)
        pSource->GetLimitState(nOffset, nLimit, nTotal);
}

bool CGridButtomBase::CanPageBack() const
{
    std::int64_t nOffset = 0, nTotal = 0;
    int nLimit = 0;
    LimitState(nOffset, nLimit, nTotal);
    return nOffset != 0;
}

bool CGridButtomBase::CanPageOn() const
{
    std::int64_t nOffset = 0, nTotal = 0;
    int nLimit = 0;
    LimitState(nOffset, nLimit, nTotal);
    return nOffset + nLimit < nTotal || nTotal < 0;
}

namespace
{

bool CanGoBack(int nRow)
{
    return nRow > 0;
}

bool CanGoOn(int nRow, int nRows)
{
    return nRow >= 0 && nRow + 1 < nRows;
}

} // namespace

void CFirstRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MoveFirst();
}
bool CFirstRecordButtom::IsEnabled(const SGridState& s)
{
    return CanGoBack(s.nRow);
}

void CPriorPageButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MovePageUp();
}
bool CPriorPageButtom::IsEnabled(const SGridState& s)
{
    return CanGoBack(s.nRow);
}

void CPriorRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MovePrevious();
}
bool CPriorRecordButtom::IsEnabled(const SGridState& s)
{
    return CanGoBack(s.nRow);
}

void CNextRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MoveNext();
}
bool CNextRecordButtom::IsEnabled(const SGridState& s)
{
    return CanGoOn(s.nRow, s.nRows);
}

void CNextPageButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MovePageDown();
}
bool CNextPageButtom::IsEnabled(const SGridState& s)
{
    return CanGoOn(s.nRow, s.nRows);
}

void CLastRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->MoveLast();
}
bool CLastRecordButtom::IsEnabled(const SGridState& s)
{
    return CanGoOn(s.nRow, s.nRows);
}

void CAddRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->AddRow();
}
bool CAddRecordButtom::IsEnabled(const SGridState&)
{
    return true;
}

void CDeleteRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->DeleteSelected();
}
bool CDeleteRecordButtom::IsEnabled(const SGridState& s)
{
    return s.nRow >= 0;
}

void CEditRecordButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->EditCurrent();
}
bool CEditRecordButtom::IsEnabled(const SGridState& s)
{
    return s.nRow >= 0 && !s.bEditing;
}

void CPostEditButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->Post();
}
bool CPostEditButtom::IsEnabled(const SGridState& s)
{
    return s.nRow >= 0 && s.bEditing;
}

void CCancelEditButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->CancelEdit();
}
bool CCancelEditButtom::IsEnabled(const SGridState& s)
{
    return s.nRow >= 0 && s.bEditing;
}

void CCopyDataButtom::Execute(int)
{
    if (m_pGrid)
        m_pGrid->CopySelection();
}
bool CCopyDataButtom::IsEnabled(const SGridState&)
{
    return m_pGrid && m_pGrid->HasSelection();
}

void CExecuteButtom::Execute(int)
{
    ISQLResultPaging* pTarget = m_pSqlController ? m_pSqlController : SqlDocument();
    if (pTarget)
        pTarget->Execute();
}

void CStartLimitButtom::Execute(int)
{
    if (ISQLResultPaging* pTarget = LimitTarget())
        pTarget->StartLimit();
}
bool CStartLimitButtom::IsEnabled(const SGridState&)
{
    return CanPageBack();
}

void CPrevLimitButtom::Execute(int)
{
    if (ISQLResultPaging* pTarget = LimitTarget())
        pTarget->PrevLimit();
}
bool CPrevLimitButtom::IsEnabled(const SGridState&)
{
    return CanPageBack();
}

void CNextLimitButtom::Execute(int)
{
    if (ISQLResultPaging* pTarget = LimitTarget())
        pTarget->NextLimit();
}
bool CNextLimitButtom::IsEnabled(const SGridState&)
{
    return CanPageOn();
}

void CEndLimitButtom::Execute(int)
{
    if (ISQLResultPaging* pTarget = LimitTarget())
        pTarget->EndLimit();
}
bool CEndLimitButtom::IsEnabled(const SGridState&)
{
    return CanPageOn();
}

} // namespace DbDesk
