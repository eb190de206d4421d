// Table documents in the running program, reached through the "SQL" bar of the plug-in it
// loaded: opening a table from the tree (once; a second open brings it up), tables whose dotted
// paths would be one, "Create Table" with its proposed name, the new table's "*" until it is
// compiled and the close question, the tree's rename and drop with the open document following,
// and the column names the field dialog proposes. Dialogs and questions are answered as a user
// does; the server is read back as root.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/TableDialogs.h"

namespace DbTreeTest
{

namespace
{

std::vector<CSQLTableDocument*> TableDocuments()
{
    std::vector<CSQLTableDocument*> a;
    for (QM::SDK::IDocument* p : Host().Get().GetDocManager()->GetDocuments())
        if (auto* pTable = dynamic_cast<CSQLTableDocument*>(p))
            a.push_back(pTable);
    return a;
}

} // namespace

class TableDoc : public TableViews
{
protected:
    // The field dialog answered: its proposed name kept, then the type and size set.
    void AnswerField(std::wstring* pProposed, const std::wstring& sType, const std::wstring& sSize)
    {
        m_responder.PushHandler(
            [=](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                using D = DbDesk::CSQLFieldEditDlg;
                Win::CDialog* p = request.pDialog;
                if (!p)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                *pProposed = p->GetDlgItemText(D::kFieldName);
                auto* pType = p->GetControl<Win::CComboBox>(D::kType);
                pType->SetCurSel(pType->FindStringExact(-1, sType));
                p->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(D::kType, Win::CBN_SELCHANGE), 0);
                p->SetDlgItemText(D::kSize, sSize);
                p->ClickButton(Win::IDOK);
                return std::nullopt;
            });
    }

    CSQLTableDocument* DocumentOf(const std::wstring& sLabel, const std::string& sDb, const std::wstring& sTable)
    {
        for (CSQLTableDocument* p : TableDocuments())
            if (p->GetConnectionName() == sLabel && p->GetDatabaseName() == Win::FromUtf8(sDb) &&
                p->GetTableName() == sTable)
                return p;
        return nullptr;
    }
};

TEST_F(TableDoc, OpenMakesOneDocumentAndThenBringsItUp)
{
    const std::string sDb = Server().NewDatabase("qm_tabledoc");
    Root("CREATE TABLE `" + sDb + "`.orders (id INT PRIMARY KEY, v VARCHAR(10));"
            "CREATE TABLE `" + sDb + "`.items (n INT);");
    Win::HTREEITEM hDb = Connect(sDb, L"Local");
    Win::HTREEITEM hTable = Find(hDb, L"orders");
    ASSERT_NE(hTable, nullptr);
    Select(hTable);
    Key(Win::VK_RETURN);
    ASSERT_EQ(TableDocuments().size(), 1u);
    CSQLTableDocument* pDocument = TableDocuments()[0];
    const std::wstring sTitle = Win::FromUtf8(sDb) + L".orders on Local";
    EXPECT_EQ(pDocument->Win::CDocument::GetTitle(), sTitle);
    ASSERT_NE(pDocument->GetFrame(), nullptr);
    EXPECT_EQ(dynamic_cast<Win::CWnd*>(pDocument->GetFrame())->GetWindowText(), sTitle);
    EXPECT_EQ(pDocument->GetPathName(), L"table://Local." + Win::FromUtf8(sDb) + L".orders");
    // Its columns, read from the server.
    DbDesk::CSQLTable* pTable = pDocument->FindTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->GetStructureCount(), 2);

    // Another table in front, then Open on the first again: no second document, the first in
    // front.
    Bar().OpenTableNode(Node(Find(hDb, L"items")));
    Pump();
    ASSERT_EQ(TableDocuments().size(), 2u);
    EXPECT_NE(Host().Get().GetDocManager()->GetActiveDocument(), pDocument);
    Select(hTable);
    DbDesk::COpenTableCmd(&Bar()).Execute(0);
    Pump();
    EXPECT_EQ(TableDocuments().size(), 2u);
    EXPECT_EQ(Host().Get().GetDocManager()->GetActiveDocument(), pDocument);
    // Alt+Right and Alt+Left in the frame switch the faces.
    auto* pFrame = dynamic_cast<Win::CWnd*>(pDocument->GetFrame());
    ASSERT_NE(pFrame, nullptr);
    const auto alt = [&](Win::UINT vk)
    {
        Win::MSG msg{pFrame->GetSafeHwnd(), Win::WM_SYSKEYDOWN, vk, 0, 0, {}};
        return pFrame->PreTranslateMessage(&msg);
    };
    EXPECT_TRUE(alt(Win::VK_RIGHT));
    EXPECT_EQ(pDocument->GetViewMode(), 1);
    EXPECT_TRUE(alt(Win::VK_RIGHT));
    EXPECT_EQ(pDocument->GetViewMode(), 1);
    EXPECT_TRUE(alt(Win::VK_LEFT));
    EXPECT_EQ(pDocument->GetViewMode(), 0);
}

TEST_F(TableDoc, TablesWhoseDottedPathsMeetAreTwoDocuments)
{
    // "a.b" + "c" and "a" + "b.c": written with dots alone both would be "a.b.c.t".
    const std::string sC = "c_" + Server().NewDatabase("qm_dots");
    const std::string sBC = "b." + sC;
    Root("CREATE DATABASE `" + sC + "`; CREATE DATABASE `" + sBC + "`;"
            "CREATE TABLE `" + sC + "`.t (n INT); CREATE TABLE `" + sBC + "`.t (m INT);");
    const std::wstring sLabelAB = L"a.b", sLabelA = L"a";
    Win::HTREEITEM hOne = Connect(sC, sLabelAB);
    Win::HTREEITEM hTwo = Connect(sBC, sLabelA);
    ASSERT_NE(hOne, nullptr);
    ASSERT_NE(hTwo, nullptr);
    Bar().OpenTableNode(Node(Find(hOne, L"t")));
    Bar().OpenTableNode(Node(Find(hTwo, L"t")));
    const auto aDocuments = TableDocuments();
    ASSERT_EQ(aDocuments.size(), 2u);
    EXPECT_NE(aDocuments[0]->GetPathName(), aDocuments[1]->GetPathName());
    // Each works on its own table.
    EXPECT_EQ(DocumentOf(sLabelAB, sC, L"t")->FindTable()->GetStructureColumn(0)->m_sName, L"n");
    EXPECT_EQ(DocumentOf(sLabelA, sBC, L"t")->FindTable()->GetStructureColumn(0)->m_sName, L"m");
    Root("DROP DATABASE `" + sC + "`; DROP DATABASE `" + sBC + "`;");
}

TEST_F(TableDoc, CreateTableProposesAFreeNameAndTheNewTableWaitsForCompile)
{
    const std::string sDb = Server().NewDatabase("qm_newtable");
    Root("CREATE TABLE `" + sDb + "`.table1 (n INT); CREATE TABLE `" + sDb + "`.table3 (n INT);");
    const std::string sOther = Server().NewDatabase("qm_newtable_case");
    Root("CREATE TABLE `" + sOther + "`.Table1 (n INT);");
    Win::HTREEITEM hDb = Connect(sDb, L"New");
    Win::HTREEITEM hOther = Connect(sOther, L"Case");
    EXPECT_EQ(Bar().SuggestTableName(Node(hDb)), L"table2");
    EXPECT_EQ(Bar().SuggestTableName(Node(hOther)), L"table1");

    // Create Table on the selection: the proposal, a name of the user's.
    Select(hDb);
    std::wstring sProposed;
    AnswerName(L"fresh", &sProposed);
    DbDesk::CAddNewTable(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(sProposed, L"table2");
    Win::HTREEITEM hNew = Find(hDb, L"fresh*");
    ASSERT_NE(hNew, nullptr);
    CSQLTableDocument* pDocument = DocumentOf(L"New", sDb, L"fresh");
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->Win::CDocument::GetTitle(), Win::FromUtf8(sDb) + L".fresh* on New");

    // Closing asks: Cancel keeps it; No tries to create it, which a table without columns cannot.
    m_responder.Push(Win::IDCANCEL);
    EXPECT_FALSE(pDocument->Close());
    m_responder.Push(Win::IDNO);
    m_responder.Push(Win::IDOK); // the server's refusal
    EXPECT_FALSE(pDocument->Close());
    ASSERT_EQ(DocumentOf(L"New", sDb, L"fresh"), pDocument);
    const auto& aRequests = m_responder.GetRequests();
    ASSERT_GE(aRequests.size(), 3u);
    EXPECT_EQ(aRequests[aRequests.size() - 3].sText,
              L"Are you sure that you want to close the window and lose all uncompleted data?");
    EXPECT_EQ(aRequests[aRequests.size() - 3].nType & 0xF, Win::MB_YESNOCANCEL);
    EXPECT_EQ(aRequests.back().sCaption, L"SQL Error");

    // A column, then Compile: the table is on the server and the "*" goes.
    std::wstring sField;
    AnswerField(&sField, L"VARCHAR", L"20");
    EXPECT_TRUE(pDocument->NewField());
    EXPECT_EQ(sField, L"NewField1");
    EXPECT_EQ(Root("SHOW TABLES FROM `" + sDb + "` LIKE 'fresh';"), "");
    ASSERT_TRUE(pDocument->Compile(true));
    EXPECT_EQ(Root("SHOW COLUMNS FROM `" + sDb + "`.fresh;"), "NewField1\tvarchar(20)\tYES\t\tNULL\t\n");
    EXPECT_NE(Find(hDb, L"fresh"), nullptr);
    EXPECT_EQ(pDocument->Win::CDocument::GetTitle(), Win::FromUtf8(sDb) + L".fresh on New");
    EXPECT_TRUE(pDocument->Close());
    EXPECT_EQ(DocumentOf(L"New", sDb, L"fresh"), nullptr);

    // Yes lets a new table go: its node and its document with it, nothing on the server.
    Select(hOther);
    AnswerName(L"table1");
    Bar().CreateTableInSelected();
    CSQLTableDocument* pGone = DocumentOf(L"Case", sOther, L"table1");
    ASSERT_NE(pGone, nullptr);
    ASSERT_NE(Find(hOther, L"table1*"), nullptr);
    m_responder.Push(Win::IDYES);
    EXPECT_TRUE(pGone->Close());
    Pump();
    EXPECT_EQ(Find(hOther, L"table1*"), nullptr);
    EXPECT_NE(Find(hOther, L"Table1"), nullptr);
    EXPECT_EQ(DocumentOf(L"Case", sOther, L"table1"), nullptr);
    EXPECT_EQ(Root("SHOW TABLES FROM `" + sOther + "`;"), "Table1\n");
}

TEST_F(TableDoc, RenameAndDropFromTheTreeReachTheServerAndTheDocument)
{
    const std::string sDb = Server().NewDatabase("qm_renamedrop");
    Root("CREATE TABLE `" + sDb + "`.t1 (n INT); CREATE TABLE `" + sDb + "`.t2 (n INT);");
    Win::HTREEITEM hDb = Connect(sDb, L"Ren");
    Bar().OpenTableNode(Node(Find(hDb, L"t1")));
    CSQLTableDocument* pDocument = DocumentOf(L"Ren", sDb, L"t1");
    ASSERT_NE(pDocument, nullptr);

    Select(Find(hDb, L"t1"));
    std::wstring sShown;
    AnswerName(L"new`name", &sShown);
    DbDesk::CRenameTableCmd(&Bar()).Execute(0);
    Pump();
    EXPECT_EQ(sShown, L"t1");
    EXPECT_EQ(Root("SHOW TABLES FROM `" + sDb + "`;"), "new`name\nt2\n");
    ASSERT_NE(Find(hDb, L"new`name"), nullptr);
    EXPECT_EQ(pDocument->GetTableName(), L"new`name");
    EXPECT_EQ(pDocument->Win::CDocument::GetTitle(), Win::FromUtf8(sDb) + L".new`name on Ren");
    // A rename told for another connection is none of the document's.
    QM::SDK::ISQLConnection* pOther = nullptr;
    for (const auto& p : Bar().Connections())
        if (p->m_info.GetDisplayName() != L"Ren")
            pOther = p.get();
    DbDesk::CSQLConnection stranger(nullptr, Admin(sDb, L"Ren"), nullptr);
    Bar().sigTableRenamed(pOther ? pOther : &stranger, L"new`name", L"elsewhere");
    Bar().sigTableRenamed(&stranger, L"new`name", L"elsewhere");
    EXPECT_EQ(pDocument->GetTableName(), L"new`name");

    // Drop: No keeps everything; Yes drops it and closes its document.
    Select(Find(hDb, L"new`name"));
    m_responder.Push(Win::IDNO);
    DbDesk::CRemoveCmd(&Bar(), nullptr).Execute(0);
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Do you want to drop the table \"new`name\"?");
    EXPECT_EQ(Root("SHOW TABLES FROM `" + sDb + "`;"), "new`name\nt2\n");
    m_responder.Push(Win::IDYES);
    DbDesk::CRemoveCmd(&Bar(), nullptr).Execute(0);
    Pump();
    EXPECT_EQ(Root("SHOW TABLES FROM `" + sDb + "`;"), "t2\n");
    EXPECT_EQ(Find(hDb, L"new`name"), nullptr);
    EXPECT_EQ(DocumentOf(L"Ren", sDb, L"new`name"), nullptr);
}

TEST_F(TableDoc, TheFieldDialogProposesTheFirstFreeName)
{
    const std::string sDb = Server().NewDatabase("qm_fieldname");
    Root("CREATE TABLE `" + sDb + "`.t (NewField1 INT, NewField3 INT);");
    Win::HTREEITEM hDb = Connect(sDb, L"Fld");
    Bar().OpenTableNode(Node(Find(hDb, L"t")));
    CSQLTableDocument* pDocument = DocumentOf(L"Fld", sDb, L"t");
    ASSERT_NE(pDocument, nullptr);
    std::wstring sProposed;
    AnswerField(&sProposed, L"INTEGER", L"11");
    ASSERT_TRUE(pDocument->NewField());
    EXPECT_EQ(sProposed, L"NewField2");
    EXPECT_NE(Root("SHOW COLUMNS FROM `" + sDb + "`.t;").find("NewField2\tint(11)"), std::string::npos);
    EXPECT_EQ(pDocument->FindTable()->GetStructureCount(), 3);
}

TEST_F(TableDoc, ColumnsChangeOnTheServerAndTheRecordsFollowOnlyWhatItTook)
{
    const std::string sDb = Server().NewDatabase("qm_editfield");
    Root("CREATE TABLE `" + sDb + "`.t (id INT PRIMARY KEY, name VARCHAR(10), note VARCHAR(5));");
    Win::HTREEITEM hDb = Connect(sDb, L"Edit");
    Bar().OpenTableNode(Node(Find(hDb, L"t")));
    CSQLTableDocument* pDocument = DocumentOf(L"Edit", sDb, L"t");
    ASSERT_NE(pDocument, nullptr);
    using D = DbDesk::CSQLFieldEditDlg;
    // The dialog shows the column; a new size goes to the server.
    std::wstring sShownName, sShownSize;
    const auto edit = [&](const std::wstring& sName, const std::wstring& sSize)
    {
        m_responder.PushHandler(
            [&, sName, sSize](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CDialog* p = request.pDialog;
                sShownName = p->GetDlgItemText(D::kFieldName);
                sShownSize = p->GetDlgItemText(D::kSize);
                p->SetDlgItemText(D::kFieldName, sName);
                p->SetDlgItemText(D::kSize, sSize);
                p->ClickButton(Win::IDOK);
                return std::nullopt;
            });
    };
    edit(L"title", L"30");
    ASSERT_TRUE(pDocument->EditField(1));
    EXPECT_EQ(sShownName, L"name");
    EXPECT_EQ(sShownSize, L"10");
    EXPECT_EQ(Root("SHOW COLUMNS FROM `" + sDb + "`.t LIKE 'title';"), "title\tvarchar(30)\tYES\t\tNULL\t\n");
    EXPECT_EQ(pDocument->FindTable()->GetStructureColumn(1)->m_sName, L"title");
    // A name the table has already: the server refuses, the record keeps what the server has.
    edit(L"note", L"40");
    m_responder.Push(Win::IDOK); // the "SQL Error" box
    EXPECT_FALSE(pDocument->EditField(1));
    EXPECT_EQ(pDocument->FindTable()->GetStructureColumn(1)->m_sName, L"title");
    EXPECT_EQ(pDocument->FindTable()->GetStructureColumn(1)->m_nSize, 30);

    // Removing asks first: No keeps the column, Yes drops it.
    m_responder.Push(Win::IDNO);
    EXPECT_FALSE(pDocument->RemoveField(2, true));
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Do you want to delete the field 'note'?");
    m_responder.Push(Win::IDYES);
    ASSERT_TRUE(pDocument->RemoveField(2, true));
    EXPECT_EQ(Root("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS"
                      " WHERE TABLE_SCHEMA = '" + sDb + "';"),
              "id,title\n");
    EXPECT_EQ(pDocument->FindTable()->GetStructureCount(), 2);
}

} // namespace DbTreeTest
