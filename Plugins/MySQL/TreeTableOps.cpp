// The tree's table operations: opening a table's document, creating, renaming and dropping
// tables, and keeping the nodes in step with the documents.
#include "Plugins/MySQL/DbDeskViewCtrl.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocument.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/ExportWizard.h"
#include "Plugins/MySQL/SQLFileDocImpl.h"
#include "Plugins/MySQL/SQLFileTypes.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/TableDialogs.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

// The table of the database named exactly (else ignoring case), its list read first.
CSQLTable* TableOf(CSQLConnection* pConnection, const std::wstring& sDatabase, const std::wstring& sTable)
{
    if (!pConnection)
        return nullptr;
    pConnection->FetchDatabases();
    CSQLDatabase* pDatabase = pConnection->FindDatabase(sDatabase);
    if (!pDatabase)
        return nullptr;
    pDatabase->FetchTables();
    return pDatabase->FindTable(sTable);
}

} // namespace

CSQLConnection* CDbDeskViewCtrl::FindConnectionFor(const std::wstring& sLabel, const std::wstring& sDatabase) const
{
    for (const auto& p : m_aConnections)
        if (p->m_info.GetDisplayName() == sLabel && p->m_info.Database == sDatabase)
            return p.get();
    return nullptr;
}

CSQLTableDocument* CDbDeskViewCtrl::OpenTableDocument(const std::wstring& sPath, bool& bExisted)
{
    bExisted = false;
    QM::SDK::IDocManager* pManager = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    if (pManager)
        try
        {
            QM::SDK::IDocument* pOpen = pManager->FindDocument(sPath);
            bExisted = true;
            if (auto* pDocument = dynamic_cast<CSQLTableDocument*>(pOpen))
            {
                pDocument->Activate();
                return pDocument;
            }
            return nullptr;
        }
        catch (const QM::Base::CException&)
        {
            // Not open yet.
        }
    if (!m_pTableTemplate)
        return nullptr;
    return dynamic_cast<CSQLTableDocument*>(m_pTableTemplate->OpenDocumentFile(sPath.c_str(), true));
}

void CDbDeskViewCtrl::WireDocument(CSQLTableDocument* pDocument, bool bNewTable)
{
    pDocument->KeepLink(sigConnectionRefreshed.connect(
        [pDocument](QM::SDK::ISQLConnection* p) { pDocument->OnConnectionRefreshed(p); }));
    pDocument->KeepLink(
        sigConnectionClosed.connect([pDocument](QM::SDK::ISQLConnection* p) { pDocument->OnConnectionClosed(p); }));
    pDocument->KeepLink(sigTableDropped.connect([pDocument](QM::SDK::ISQLConnection* p, const std::wstring& s)
                                                { pDocument->OnTableDropped(p, s); }));
    if (!bNewTable)
        pDocument->KeepLink(
            sigTableRenamed.connect([pDocument](QM::SDK::ISQLConnection* p, const std::wstring& sOld,
                                                const std::wstring& sNew) { pDocument->OnTableRenamed(p, sOld, sNew); }));
    pDocument->sigTableChanged.connect(
        [this](QM::SDK::ISQLConnection* p, const std::wstring& sOld, const std::wstring& sNew)
        { OnTableRenamed(p, sOld, sNew); });
    if (bNewTable)
        pDocument->sigNewTableDiscarded.connect([this](QM::SDK::ISQLConnection* p, const std::wstring& s)
                                                { OnNewTableDiscarded(p, s); });
}

void CDbDeskViewCtrl::OpenTableNode(SSQLTreeNode* pNode)
{
    if (!pNode || pNode->Kind != kNodeTable)
        return;
    m_bOpeningTable = 1;
    // Copies: the document's set-up may change the tree.
    const std::wstring sTable = pNode->Name, sDatabase = pNode->Database, sLabel = pNode->ConnectionLabel;
    bool bExisted = false;
    CSQLTableDocument* pDocument =
        OpenTableDocument(CSQLTableDocument::MakePath(sLabel, sDatabase, sTable), bExisted);
    if (pDocument && !bExisted)
    {
        pDocument->SetTreeBar(this);
        pDocument->SetNames(sTable, sDatabase, sLabel);
        if (CSQLConnection* pConnection = FindConnectionFor(sLabel, sDatabase))
            pDocument->SetConnection(pConnection);
        WireDocument(pDocument, false);
    }
    m_bOpeningTable = 0;
}

void CDbDeskViewCtrl::OpenSelectedTable()
{
    SSQLTreeNode* pNode = GetSelectedNode();
    if (pNode && pNode->Kind == kNodeTable)
        OpenTableNode(pNode);
}

void CDbDeskViewCtrl::CreateTableInSelected()
{
    SSQLTreeNode* pNode = GetSelectedDatabaseNode();
    if (pNode && FindConnection(pNode))
        CreateNewTable(pNode);
}

std::wstring CDbDeskViewCtrl::SuggestTableName(const SSQLTreeNode* pDatabaseNode)
{
    CSQLConnection* pConnection = pDatabaseNode ? FindConnectionFor(pDatabaseNode->ConnectionLabel, pDatabaseNode->Name)
                                                : nullptr;
    if (!pConnection)
        return {};
    CSQLDatabase* pDatabase = nullptr;
    try
    {
        pConnection->FetchDatabases();
        pDatabase = pConnection->FindDatabase(pDatabaseNode->Name);
        if (pDatabase)
            pDatabase->FetchTables();
    }
    catch (const QM::Base::CException& e)
    {
        ShowBarMessage(e.GetMessage());
        return {};
    }
    if (!pDatabase)
        return {};
    for (int n = 1;; ++n)
    {
        const std::wstring sName = L"table" + std::to_wstring(n);
        bool bTaken = false;
        for (const CSQLTable* pTable : pDatabase->GetTables())
            bTaken = bTaken || pTable->GetName() == sName;
        if (!bTaken)
            return sName;
    }
}

void CDbDeskViewCtrl::CreateNewTable(SSQLTreeNode* pDatabaseNode)
{
    if (!pDatabaseNode)
        return;
    const std::wstring sDatabase = pDatabaseNode->Name, sLabel = pDatabaseNode->ConnectionLabel;
    CRenameTableDlg dlg;
    dlg.m_sLabel = L"Table Name";
    dlg.m_sName = SuggestTableName(pDatabaseNode);
    if (dlg.DoModal() != Win::IDOK)
        return;
    const std::wstring sTable = dlg.m_sName;
    bool bExisted = false;
    CSQLTableDocument* pDocument = OpenTableDocument(CSQLTableDocument::MakePath(sLabel, sDatabase, sTable), bExisted);
    if (!pDocument || bExisted)
        return;
    pDocument->MarkNew();
    pDocument->SetNames(sTable, sDatabase, sLabel);
    if (CSQLConnection* pConnection = FindConnectionFor(sLabel, sDatabase))
    {
        if (CSQLDatabase* pDatabase = pConnection->FindDatabase(sDatabase))
            pDatabase->CreateTable(sTable);
        AddTableNode(pDatabaseNode, sTable);
        pDocument->SetConnection(pConnection);
    }
    WireDocument(pDocument, true);
}

void CDbDeskViewCtrl::AddTableNode(SSQLTreeNode* pDatabaseNode, const std::wstring& sName)
{
    if (!pDatabaseNode)
        return;
    auto pNode = std::make_unique<SSQLTreeNode>();
    pNode->Name = sName;
    pNode->Kind = kNodeTable;
    pNode->Database = pDatabaseNode->Name;
    pNode->ConnectionDatabase = pDatabaseNode->Name;
    pNode->ConnectionLabel = pDatabaseNode->ConnectionLabel;
    const Win::HTREEITEM hItem = InsertNode(std::move(pNode), kImageTable, pDatabaseNode->Item, sName + L"*");
    if (hItem)
        SelectItem(hItem);
}

void CDbDeskViewCtrl::OnTableRenamed(QM::SDK::ISQLConnection* pConnection, const std::wstring& sOld,
                                     const std::wstring& sNew)
{
    const std::wstring sLabel = pConnection ? pConnection->GetConnectionLabel() : std::wstring();
    for (const auto& p : m_aNodes)
        if (p->Kind == kNodeTable && p->ConnectionLabel == sLabel && p->Name == sOld)
        {
            p->Name = sNew;
            SetItemText(p->Item, sNew);
            break;
        }
    sigTableRenamed(pConnection, sOld, sNew);
}

void CDbDeskViewCtrl::OnNewTableDiscarded(QM::SDK::ISQLConnection* pConnection, const std::wstring& sTable)
{
    const std::wstring sLabel = pConnection ? pConnection->GetConnectionLabel() : std::wstring();
    // The new table's own node: its name as typed ("table1" beside a "Table1" of the server).
    SSQLTreeNode* pNode = nullptr;
    for (int nPass = 0; nPass < 2 && !pNode; ++nPass)
        for (const auto& p : m_aNodes)
            if (p->Kind == kNodeTable && p->ConnectionLabel == sLabel &&
                (nPass == 0 ? p->Name == sTable : EqualsNoCase(p->Name, sTable)))
            {
                pNode = p.get();
                break;
            }
    if (!pNode)
        return;
    for (const auto& pOwn : m_aConnections)
        if (pOwn->m_info.GetDisplayName() == sLabel)
            for (CSQLDatabase* pDatabase : pOwn->GetDatabases())
                if (pDatabase->GetName() == pNode->ConnectionDatabase)
                    pDatabase->ForgetPendingTable(sTable);
    SetRedraw(false);
    DeleteNodeItem(pNode->Item);
    SetRedraw(true);
}

void CDbDeskViewCtrl::DropTableNode(SSQLTreeNode* pNode)
{
    if (!pNode || pNode->Kind != kNodeTable)
        return;
    const std::wstring sTable = pNode->Name, sDatabase = pNode->ConnectionDatabase;
    if (Win::MessageBox(this, L"Do you want to drop the table \"" + sTable + L"\"?", std::wstring(),
                        Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
        return;
    const Win::HTREEITEM hItem = pNode->Item;
    if (CSQLConnection* pConnection = FindConnectionFor(pNode->ConnectionLabel, sDatabase))
    {
        CSQLDatabase* pDatabase = pConnection->FindDatabase(sDatabase);
        if (!pDatabase)
            return;
        if (!pDatabase->DropTable(sTable))
            return;
        sigTableDropped(pConnection, sTable);
    }
    if (NodeOf(hItem))
    {
        SetRedraw(false);
        DeleteNodeItem(hItem);
        SetRedraw(true);
    }
}

void CDbDeskViewCtrl::RenameTableNode(SSQLTreeNode* pNode)
{
    if (!pNode || pNode->Kind != kNodeTable)
        return;
    const std::wstring sTable = pNode->Name, sDatabase = pNode->ConnectionDatabase;
    CRenameTableDlg dlg;
    dlg.m_sName = sTable;
    if (dlg.DoModal() != Win::IDOK)
        return;
    CSQLConnection* pConnection = FindConnectionFor(pNode->ConnectionLabel, sDatabase);
    CSQLTable* pTable = nullptr;
    try
    {
        pTable = TableOf(pConnection, sDatabase, sTable);
    }
    catch (const QM::Base::CException& e)
    {
        ShowBarMessage(e.GetMessage());
        return;
    }
    if (!pTable || !pTable->Rename(dlg.m_sName))
        return;
    OnTableRenamed(pConnection, sTable, dlg.m_sName);
}

// The export wizards ---------------------------------------------------------------------------

void CDbDeskViewCtrl::ExportDatabase(SSQLTreeNode* pNode)
{
    if (pNode && pNode->Kind == kNodeDatabase)
        RunExportWizard(pNode, false);
}

void CDbDeskViewCtrl::ExportTableData(SSQLTreeNode* pNode)
{
    if (pNode && pNode->Kind == kNodeTable)
        RunExportWizard(pNode, true);
}

void CDbDeskViewCtrl::RunExportWizard(SSQLTreeNode* pNode, bool bExportData)
{
    // Copies: the wizard runs the program's loop, and the tree may change meanwhile.
    const std::wstring sLabel = pNode->ConnectionLabel, sDatabase = pNode->ConnectionDatabase;
    CExportMng export_;
    export_.m_sConnection = sLabel + L":" + sDatabase;
    if (bExportData)
        export_.m_sTable = pNode->Name;
    if (const CSQLConnection* pConnection = FindConnectionFor(sLabel, sDatabase))
    {
        export_.m_source = pConnection->m_info;
        export_.m_tls = pConnection->m_tls;
    }
    {
        CExportSheet sheet(&export_, this, bExportData);
        sheet.DoModal();
    }
    if (!export_.GetExportResult())
        return;
    if (export_.m_nOutput == 1)
    {
        export_.SaveToFile();
        return;
    }
    QM::SDK::IDocManager* pManager = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    if (!pManager)
        return;
    // A new document of the format's type (the manager gives the document its own copy).
    CTXTFileType text;
    CCSVFileType csv;
    CSQLFileType sql;
    QM::SDK::IFileType* const apTypes[] = {&text, &csv, &sql};
    QM::SDK::IFileType* pType = bExportData ? apTypes[std::clamp(export_.m_nFormat, 0, 2)] : &sql;
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pManager->NewDocument(pType));
    QM::Editor::IController* pController = pDocument ? pDocument->GetController() : nullptr;
    if (QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr)
        pBuffer->InsertText(pBuffer->Begin(), export_.GetText());
}

void CDbDeskViewCtrl::NewSQLFile()
{
    QM::SDK::IDocManager* pManager = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    if (!pManager)
        return;
    CSQLFileType sql;
    QM::SDK::IDocument* pDocument = pManager->NewDocument(&sql);
    SSQLTreeNode* pNode = GetSelectedNode();
    if (!pDocument || !pNode)
        return;
    // A connection node names no database: its window chooses as the default says.
    if (m_pQueryWindows)
        m_pQueryWindows->SelectConnectionForDocument(pDocument, pNode->ConnectionLabel, pNode->ConnectionDatabase);
    if (pNode->Kind == kNodeDatabase)
        OnConnect(pNode);
}

} // namespace DbDesk
