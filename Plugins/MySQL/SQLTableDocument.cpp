#include "Plugins/MySQL/SQLTableDocument.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Kit/ListCtrl.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/SQLDataView.h"
#include "Plugins/MySQL/SQLTableView.h"
#include "Plugins/MySQL/TableDialogs.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"

namespace DbDesk
{

namespace
{

// A part of the document's path: the characters that separate the parts, or that a path's
// normalising would read, escaped.
std::wstring EncodePart(const std::wstring& s)
{
    std::wstring sOut;
    for (wchar_t c : s)
        switch (c)
        {
        case L'%': sOut += L"%25"; break;
        case L'.': sOut += L"%2E"; break;
        case L'/': sOut += L"%2F"; break;
        case L'\\': sOut += L"%5C"; break;
        default: sOut += c; break;
        }
    return sOut;
}

// ENUM and SET values as the field dialog shows them: 'a','b''c'.
std::wstring ValuesText(const std::vector<std::wstring>& aValues)
{
    std::wstring s;
    for (const std::wstring& sValue : aValues)
    {
        if (!s.empty())
            s += L",";
        s += L"'";
        for (wchar_t c : sValue)
            s += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
        s += L"'";
    }
    return s;
}

std::vector<std::wstring> ValuesOf(const std::wstring& sText)
{
    CSQLField parsed;
    parsed.ParseType(L"enum(" + sText + L")");
    return parsed.m_aValues;
}

void ToDialog(const CSQLField& field, CSQLFieldEditDlg& dlg)
{
    dlg.m_sFieldName = field.m_sName;
    dlg.m_sType = field.m_sType;
    dlg.m_nSize = field.m_nSize;
    dlg.m_nPrecision = field.m_nPrecision;
    dlg.m_sDefault = field.m_sDefault;
    dlg.m_sValues = ValuesText(field.m_aValues);
    dlg.m_bUseDimension = field.m_bUseDimension;
    dlg.m_bNotNull = field.m_bNotNull;
    dlg.m_bUnsigned = field.m_bUnsigned;
    dlg.m_bZerofill = field.m_bZerofill;
    dlg.m_bUnique = field.m_bUnique;
    dlg.m_bAutoIncrement = field.m_bAutoIncrement;
    dlg.m_bPrimaryKey = field.m_bPrimaryKey;
    dlg.m_bBinary = field.m_bBinary;
    dlg.m_sCollation = field.m_sCollation;
}

void FromDialog(const CSQLFieldEditDlg& dlg, CSQLField& field)
{
    field.m_sName = dlg.m_sFieldName;
    field.m_sType = dlg.m_sType;
    field.m_nSize = dlg.m_nSize;
    field.m_nPrecision = dlg.m_nPrecision;
    field.m_sDefault = dlg.m_sDefault;
    field.m_aValues = ValuesOf(dlg.m_sValues);
    field.m_bUseDimension = dlg.m_bUseDimension;
    field.m_bNotNull = dlg.m_bNotNull;
    field.m_bUnsigned = dlg.m_bUnsigned;
    field.m_bZerofill = dlg.m_bZerofill;
    field.m_bUnique = dlg.m_bUnique;
    field.m_bAutoIncrement = dlg.m_bAutoIncrement;
    field.m_bPrimaryKey = dlg.m_bPrimaryKey;
    field.m_bBinary = dlg.m_bBinary;
    field.m_sCollation = dlg.m_sCollation;
}

} // namespace

// Faces ------------------------------------------------------------------------------------------

CSQLTableView* CSQLTableDocumentViewsMng::FindStructureView() const
{
    for (Win::CView* pView : GetViews())
        if (auto* pOwn = dynamic_cast<CSQLTableView*>(pView))
            return pOwn;
    return nullptr;
}

CSQLTableView* CSQLTableDocumentViewsMng::GetStructureView() const
{
    return m_nViewMode == kStructure ? FindStructureView() : nullptr;
}

CSQLDataView* CSQLTableDocumentViewsMng::FindDataView() const
{
    for (Win::CView* pView : GetViews())
        if (auto* pOwn = dynamic_cast<CSQLDataView*>(pView))
            return pOwn;
    return nullptr;
}

CSQLDataView* CSQLTableDocumentViewsMng::MakeDataView()
{
    CSQLTableView* pStructure = FindStructureView();
    Win::CWnd* pParent = pStructure ? pStructure->GetParent() : nullptr;
    if (!pParent || !m_pFrame)
        return nullptr;
    auto* pView = new CSQLDataView;
    pView->SetParentFrame(dynamic_cast<Win::CWnd*>(m_pFrame));
    pView->SetApplication(m_pApplication);
    AddView(pView);
    if (!pView->Create(pParent, kHiddenPaneId, pParent->GetClientRect(), Win::WS_CHILD | Win::WS_VISIBLE))
    {
        RemoveView(pView);
        delete pView;
        return nullptr;
    }
    pView->Initialize(nullptr);
    return pView;
}

void CSQLTableDocumentViewsMng::ShowData()
{
    if (m_nViewMode == kData)
        return;
    m_nViewMode = kData;
    CSQLDataView* pData = FindDataView();
    if (!pData)
        pData = MakeDataView();
    CSQLTableView* pStructure = FindStructureView();
    if (pStructure)
    {
        pStructure->ShowView(Win::SW_HIDE);
        pStructure->SetDlgCtrlID(kHiddenPaneId);
    }
    if (pData)
    {
        // The face shown carries the main pane's identifier: the frame lays it over its client.
        pData->SetDlgCtrlID(kMainPaneId);
        pData->ShowView(Win::SW_SHOW);
    }
    if (m_pFrame)
    {
        if (pData)
            m_pFrame->SetActiveView(pData);
        m_pFrame->RecalcLayout();
    }
    const int bReload = m_bDataReload;
    m_bDataReload = 0;
    if (pData)
    {
        pData->LoadData(bReload != 0);
        pData->SetFocus();
    }
    else if (auto* pWnd = dynamic_cast<Win::CWnd*>(m_pFrame))
        // The frame keeps the keys, so that Alt+Left still comes back.
        pWnd->SetFocus();
}

void CSQLTableDocumentViewsMng::ShowFields()
{
    if (m_nViewMode != kData)
        return;
    m_nViewMode = kStructure;
    if (CSQLDataView* pData = FindDataView())
    {
        pData->ShowView(Win::SW_HIDE);
        pData->SetDlgCtrlID(kHiddenPaneId);
    }
    CSQLTableView* pView = FindStructureView();
    if (pView)
    {
        pView->SetDlgCtrlID(kMainPaneId);
        pView->ShowView(Win::SW_SHOW);
    }
    if (m_pFrame)
    {
        if (pView)
            m_pFrame->SetActiveView(pView);
        m_pFrame->RecalcLayout();
    }
    if (pView && pView->GetFieldList())
        pView->GetFieldList()->SetFocus();
}

// Identity ---------------------------------------------------------------------------------------

CSQLTableDocument::CSQLTableDocument(QM::SDK::IApplication* pApplication) : CSQLTableDocumentViewsMng(pApplication) {}

CSQLTableDocument::~CSQLTableDocument() = default;

std::wstring CSQLTableDocument::MakePath(const std::wstring& sLabel, const std::wstring& sDatabase,
                                         const std::wstring& sTable)
{
    return L"table://" + EncodePart(sLabel) + L"." + EncodePart(sDatabase) + L"." + EncodePart(sTable);
}

std::wstring CSQLTableDocument::MakeTitle(const std::wstring& sLabel, const std::wstring& sDatabase,
                                          const std::wstring& sTable, bool bNew)
{
    return sDatabase + L"." + sTable + (bNew ? L"* on " : L" on ") + sLabel;
}

std::wstring CSQLTableDocument::GetTitleText(bool bWithMark) const
{
    return bWithMark && HasUncompiledChanges() ? m_sTable + L"*" : m_sTable;
}

void CSQLTableDocument::ShowIdentity()
{
    Win::CDocument::SetTitle(MakeTitle(m_sConnection, m_sDatabase, m_sTable, m_bNewTable != 0));
    AssignPath(MakePath(m_sConnection, m_sDatabase, m_sTable));
    if (CSQLTableView* pView = FindStructureView())
        pView->ResetTableSelector();
}

void CSQLTableDocument::SetNames(const std::wstring& sTable, const std::wstring& sDatabase,
                                 const std::wstring& sConnection)
{
    m_sTable = sTable;
    m_sDatabase = sDatabase;
    m_sConnection = sConnection;
    ShowIdentity();
}

bool CSQLTableDocument::OnOpenDocument(const std::wstring& sPath)
{
    if (!Win::CDocument::OnOpenDocument(sPath))
        return false;
    AssignPath(sPath);
    return true;
}

bool CSQLTableDocument::IsMine(QM::SDK::ISQLConnection* pConnection) const
{
    return pConnection && pConnection == static_cast<QM::SDK::ISQLConnection*>(m_pConnection);
}

// Loading ----------------------------------------------------------------------------------------

CSQLDatabase* CSQLTableDocument::FindDatabase()
{
    if (!m_pConnection)
        return nullptr;
    m_pConnection->FetchDatabases();
    return m_pConnection->FindDatabase(m_sDatabase);
}

CSQLTable* CSQLTableDocument::FindTable()
{
    CSQLDatabase* pDatabase = FindDatabase();
    if (!pDatabase)
        return nullptr;
    try
    {
        pDatabase->FetchTables();
    }
    catch (const CSQLException& e)
    {
        ShowSQLError(g_hMainWnd, e.GetMessage());
        return nullptr;
    }
    return pDatabase->FindTable(m_sTable);
}

void CSQLTableDocument::SetConnection(CSQLConnection* pConnection)
{
    m_pConnection = pConnection;
    CSQLTable* pTable = FindTable();
    if (pTable)
        try
        {
            // A table of the client keeps the columns being edited.
            pTable->FetchColumns();
        }
        catch (const CSQLException& e)
        {
            ShowSQLError(g_hMainWnd, e.GetMessage());
        }
    if (CSQLTableView* pView = FindStructureView())
        pView->FillFields(pTable);
    if (m_nViewMode != kData)
        m_bDataReload = 1;
    else if (CSQLDataView* pData = FindDataView())
        pData->LoadData(true);
}

// Columns ----------------------------------------------------------------------------------------

void CSQLTableDocument::Restrict(CSQLFieldEditDlg& dlg, const CSQLTable& table, int nSkip) const
{
    dlg.m_bTableIsNew = m_bNewTable;
    for (int i = 0; i < table.GetStructureCount(); ++i)
    {
        if (i == nSkip)
            continue;
        const CSQLField* pField = table.GetStructureColumn(i);
        if (pField->m_bAutoIncrement)
            dlg.m_bAutoIncrementAllowed = 0;
        if (!m_bNewTable && pField->m_bPrimaryKey)
            dlg.m_bPrimaryKeyAllowed = 0;
    }
}

bool CSQLTableDocument::NewField()
{
    CSQLTable* pTable = FindTable();
    if (!pTable)
        return false;
    CSQLFieldEditDlg dlg;
    Restrict(dlg, *pTable, -1);
    for (int n = 1;; ++n)
    {
        const std::wstring sName = L"NewField" + std::to_wstring(n);
        bool bTaken = false;
        for (int i = 0; i < pTable->GetStructureCount() && !bTaken; ++i)
            bTaken = pTable->GetStructureColumn(i)->m_sName == sName;
        if (!bTaken)
        {
            dlg.m_sFieldName = sName;
            break;
        }
    }
    dlg.m_aCollations = pTable->GetCollations();
    if (dlg.DoModal() != Win::IDOK)
        return false;
    CSQLField* pField = pTable->NewColumn();
    FromDialog(dlg, *pField);
    if (!m_bNewTable && !pTable->AddColumn(pField))
    {
        // The server has no such column: the list stays the server's.
        pTable->DropColumn(pTable->GetStructureCount() - 1);
        return false;
    }
    if (CSQLTableView* pView = FindStructureView())
        pView->AddFieldRow(*pField);
    return true;
}

bool CSQLTableDocument::EditField(int nIndex)
{
    CSQLTable* pTable = FindTable();
    CSQLField* pField = pTable ? pTable->GetStructureColumn(nIndex) : nullptr;
    if (!pField)
        return false;
    CSQLFieldEditDlg dlg;
    dlg.m_bAddMode = 0;
    ToDialog(*pField, dlg);
    Restrict(dlg, *pTable, nIndex);
    dlg.m_aCollations = pTable->GetCollations();
    if (dlg.DoModal() != Win::IDOK)
        return false;
    const CSQLField before = *pField;
    FromDialog(dlg, *pField);
    if (!m_bNewTable && !pTable->ModifyColumn(pField, before.m_sName, before.m_bPrimaryKey != pField->m_bPrimaryKey,
                                              before.m_bUnique != pField->m_bUnique))
    {
        // The server kept the column as it was: so does the record.
        *pField = before;
        return false;
    }
    if (CSQLTableView* pView = FindStructureView())
        pView->UpdateFieldRow(*pField, nIndex);
    return true;
}

bool CSQLTableDocument::EditFocusedField()
{
    CSQLTableView* pView = GetStructureView();
    const int nField = pView ? pView->GetFocusedField() : -1;
    return nField >= 0 && EditField(nField);
}

bool CSQLTableDocument::CanEditField() const
{
    CSQLTableView* pView = GetStructureView();
    return pView && pView->HasSelectedField();
}

bool CSQLTableDocument::RemoveField(int nRow, bool bAsk, bool bRemoveRow)
{
    CSQLTableView* pView = FindStructureView();
    Kit::CListCtrl* pList = pView ? pView->GetFieldList() : nullptr;
    const int nIndex = pList && nRow >= 0 && nRow < pList->GetItemCount() ? int(pList->GetItemData(nRow)) : nRow;
    CSQLTable* pTable = FindTable();
    const CSQLField* pField = pTable ? pTable->GetStructureColumn(nIndex) : nullptr;
    if (pField)
    {
        if (bAsk && Win::MessageBox(nullptr, L"Do you want to delete the field '" + pField->m_sName + L"'?",
                                    std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return false;
        if (!pTable->DropColumn(nIndex))
            return false;
    }
    if (bRemoveRow && pView)
        pView->RemoveFieldRow(nRow);
    return pField != nullptr;
}

void CSQLTableDocument::Refresh()
{
    if (m_pTreeBar)
        m_pTreeBar->OnRefresh();
}

// Saving, renaming -------------------------------------------------------------------------------

bool CSQLTableDocument::Compile(bool bReopen)
{
    CSQLDatabase* pDatabase = FindDatabase();
    CSQLTable* pTable = pDatabase ? FindTable() : nullptr;
    if (!pTable)
        return true;
    if (!pTable->CreateOnServer())
        return false;
    pDatabase->RemovePendingTable(pTable);
    m_bNewTable = 0;
    if (CSQLTableView* pView = FindStructureView())
        pView->ResetTableSelector();
    sigTableChanged(m_pConnection, m_sTable, m_sTable);
    if (bReopen)
        SetNames(m_sTable, m_sDatabase, m_sConnection);
    return true;
}

bool CSQLTableDocument::Rename(const std::wstring& sNewName)
{
    CSQLTable* pTable = FindTable();
    if (!pTable)
        return true;
    const std::wstring sOld = m_sTable;
    if (!pTable->Rename(sNewName))
        return false;
    sigTableChanged(m_pConnection, sOld, sNewName);
    SetNames(sNewName, m_sDatabase, m_sConnection);
    return true;
}

bool CSQLTableDocument::CanClose()
{
    if (!m_bNewTable)
        return true;
    switch (Win::MessageBox(nullptr, L"Are you sure that you want to close the window and lose all uncompleted data?",
                            std::wstring(), Win::MB_YESNOCANCEL | Win::MB_ICONQUESTION))
    {
    case Win::IDYES:
        sigNewTableDiscarded(m_pConnection, m_sTable);
        // Gone from the client: nothing is left to ask about.
        m_bNewTable = 0;
        return true;
    case Win::IDNO:
        return Compile(false);
    default:
        return false;
    }
}

bool CSQLTableDocument::OpenTable(const std::wstring& sTable)
{
    if (m_bNewTable && !CanClose())
        return false;
    m_bNewTable = 0;
    m_sTable = sTable;
    SetConnection(m_pConnection);
    ShowIdentity();
    return true;
}

void CSQLTableDocument::OnCloseDocument()
{
    m_aLinks.clear();
    m_aFrameLinks.clear();
    CSQLTableDocumentViewsMng::OnCloseDocument();
}

// Rows -------------------------------------------------------------------------------------------

int CSQLTableDocument::SetLimit(int nRows, bool bReread)
{
    m_nLimit = nRows;
    if (!m_pConnection || !bReread)
        return nRows;
    CSQLTable* pTable = FindTable();
    if (!pTable)
        return nRows;
    pTable->SetPageSize(nRows);
    return pTable->Requery(nullptr, 0) ? 1 : 0;
}

bool CSQLTableDocument::AttachGrid(QM::SDK::IGridControl* pGrid)
{
    CSQLTable* pTable = FindTable();
    if (!pTable)
        return false;
    pTable->SetPageSize(m_nLimit);
    return pTable->Requery(pGrid, 0);
}

void CSQLTableDocument::Execute()
{
    if (CSQLTable* pTable = FindTable())
        pTable->Requery(nullptr, 0);
}

void CSQLTableDocument::StartLimit()
{
    if (CSQLTable* pTable = FindTable())
        pTable->FirstPage();
}

void CSQLTableDocument::PrevLimit()
{
    if (CSQLTable* pTable = FindTable())
        pTable->PreviousPage();
}

void CSQLTableDocument::NextLimit()
{
    if (CSQLTable* pTable = FindTable())
        pTable->NextPage();
}

void CSQLTableDocument::EndLimit()
{
    if (CSQLTable* pTable = FindTable())
        pTable->LastPage();
}

void CSQLTableDocument::GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal)
{
    if (CSQLTable* pTable = FindTable())
    {
        const SSQLPaging paging = pTable->GetPaging();
        nOffset = paging.nOffset;
        nLimit = paging.nLimit;
        nTotal = paging.nTotal;
    }
}

// The tree's notifications and the frame ----------------------------------------------------------

void CSQLTableDocument::OnConnectionRefreshed(QM::SDK::ISQLConnection* pConnection)
{
    if (IsMine(pConnection))
        SetConnection(m_pConnection);
}

void CSQLTableDocument::OnConnectionClosed(QM::SDK::ISQLConnection* pConnection)
{
    if (IsMine(pConnection))
        OnCloseDocument();
}

void CSQLTableDocument::OnTableDropped(QM::SDK::ISQLConnection* pConnection, const std::wstring& sTable)
{
    if (IsMine(pConnection) && sTable == m_sTable)
        OnCloseDocument();
}

void CSQLTableDocument::OnTableRenamed(QM::SDK::ISQLConnection* pConnection, const std::wstring& sOld,
                                       const std::wstring& sNew)
{
    if (!IsMine(pConnection) || sOld != m_sTable)
        return;
    m_sTable = sNew;
    ShowIdentity();
}

void CSQLTableDocument::SetupFrame(QM::SDK::IChildFrame* pFrame)
{
    if (!pFrame)
        return;
    m_pFrame = pFrame;
    // The host finds the active document through the frame's active view: the face shown (the
    // structure first).
    if (CSQLTableView* pView = FindStructureView())
        pFrame->SetActiveView(pView);
    m_aFrameLinks.emplace_back(pFrame->sigDestroying.connect([this](QM::SDK::IChildFrame*) { m_pFrame = nullptr; }));
    // The tree shows the table whose frame comes to the front; the structure shows its table
    // in its selector.
    m_aFrameLinks.emplace_back(pFrame->sigActivated.connect(
        [this](QM::SDK::IChildFrame* pActivated)
        {
            if (m_pTreeBar && m_pConnection)
                m_pTreeBar->SelectTableNode(m_pConnection, m_sTable);
            if (CSQLTableView* pView = GetStructureView())
            {
                pActivated->RecalcLayout();
                pView->ResetTableSelector();
            }
        }));
    pFrame->AddCommand(new CHotKeyCmd(L"Left", Win::VK_LEFT, m_pApplication));
    pFrame->AddCommand(new CHotKeyCmd(L"Right", Win::VK_RIGHT, m_pApplication));
}

void CHotKeyCmd::Execute(int)
{
    QM::SDK::IDocManager* pManager = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    QM::SDK::IDocument* pActive = nullptr;
    try
    {
        pActive = pManager ? pManager->GetActiveDocument() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    auto* pDocument = dynamic_cast<CSQLTableDocument*>(pActive);
    if (!pDocument)
        return;
    if (m_sCaption == L"Left")
        pDocument->ShowFields();
    else
        pDocument->ShowData();
}

} // namespace DbDesk
